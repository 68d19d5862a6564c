# The small stroked font: the strokes of a packaged single-stroke vector font, compiled into a
# table at build time so that the program never needs the package at run time.
find_file(WAYPLAN_FONT_JHF futural.jhf PATHS /usr/share/hershey-fonts NO_DEFAULT_PATH
          DOC "The Hershey font file the stroked font table is made from")
if(NOT WAYPLAN_FONT_JHF OR NOT EXISTS "${WAYPLAN_FONT_JHF}")
  unset(WAYPLAN_FONT_JHF CACHE)  # so that the next configure looks again
  message(FATAL_ERROR
    "The stroked font is made from /usr/share/hershey-fonts/futural.jhf, which is missing. "
    "Install the Debian package hershey-fonts-data (tools/setup.sh installs every build "
    "dependency), or point WAYPLAN_FONT_JHF at a copy of futural.jhf, and configure again.")
endif()

add_executable(wayplan_font_table ${PROJECT_SOURCE_DIR}/tools/stroked_font_table.cpp)
set(WAYPLAN_FONT_SOURCE ${PROJECT_BINARY_DIR}/generated/stroked_font_table.cpp)
add_custom_command(
  OUTPUT ${WAYPLAN_FONT_SOURCE}
  COMMAND wayplan_font_table ${WAYPLAN_FONT_JHF} ${WAYPLAN_FONT_SOURCE}
  DEPENDS wayplan_font_table ${WAYPLAN_FONT_JHF}
  COMMENT "Generating the stroked font table from futural.jhf"
  VERBATIM)
