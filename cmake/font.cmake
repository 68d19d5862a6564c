# The stroked font table, compiled at build time from a packaged vector font.
set(WAYPLAN_FONT_SOURCE "")
