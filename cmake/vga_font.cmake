# The window's code page 437 text font: the system's 8x16 VGA console font, read by the program
# at start from the console-data package's file, so that the program carries none of its glyphs.
set(WAYPLAN_CONSOLE_FONT /usr/share/consolefonts/default8x16.psf.gz CACHE FILEPATH
    "The 8x16 PSF console font covering code page 437 that the window reads at start")
if(NOT EXISTS "${WAYPLAN_CONSOLE_FONT}")
  message(WARNING
    "The window reads its text font from ${WAYPLAN_CONSOLE_FONT}, which is missing: the window "
    "will stop at start, and its tests fail. Install the Debian package console-data "
    "(tools/setup.sh installs it), or point WAYPLAN_CONSOLE_FONT at an 8x16 PSF font that "
    "covers code page 437.")
endif()
find_package(ZLIB REQUIRED)
