# The window's code page 437 text font: the glyphs of a packaged 8x16 VGA console font,
# compiled into a table at build time so that the program never needs the package at run time.
find_file(WAYPLAN_VGA_FONT
  NAMES default8x16.psf.gz default8x16.psfu.gz default8x16.psf
  PATHS /usr/share/consolefonts /usr/share/kbd/consolefonts /usr/lib/kbd/consolefonts
  NO_DEFAULT_PATH
  DOC "The 8x16 PSF console font in code page 437 that the window's text font is made from")
if(NOT WAYPLAN_VGA_FONT)
  message(FATAL_ERROR
    "The window's text font is made from /usr/share/consolefonts/default8x16.psf.gz, which is "
    "missing. Install the Debian package console-data (tools/setup.sh installs every build "
    "dependency), point WAYPLAN_VGA_FONT at an 8x16 PSF font that covers code page 437, or "
    "configure with -DWAYPLAN_WITH_SDL=OFF to build without the window.")
endif()

find_package(ZLIB REQUIRED)
add_executable(wayplan_vga_font_table ${PROJECT_SOURCE_DIR}/tools/vga_font_table.cpp
               ${PROJECT_SOURCE_DIR}/src/platform/model/cp437.cpp)
target_include_directories(wayplan_vga_font_table PRIVATE ${WAYPLAN_INCLUDE_ROOTS}/wayplan_model)
target_link_libraries(wayplan_vga_font_table PRIVATE ZLIB::ZLIB)
set(WAYPLAN_VGA_FONT_SOURCE ${PROJECT_BINARY_DIR}/generated/vga_font_table.cpp)
add_custom_command(
  OUTPUT ${WAYPLAN_VGA_FONT_SOURCE}
  COMMAND wayplan_vga_font_table ${WAYPLAN_VGA_FONT} ${WAYPLAN_VGA_FONT_SOURCE}
  DEPENDS wayplan_vga_font_table ${WAYPLAN_VGA_FONT}
  COMMENT "Generating the window's text font table"
  VERBATIM)

