# Installing as a Debian system lays programs out: the five programs, a manual page for each,
# the desktop entry with its icon, and the demo world that `wayplan --demo` copies. The same
# files make the package of `cpack -G DEB`.
include(GNUInstallDirs)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(WAYPLAN_DATA_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# wayplan finds the demo world from where it is installed, so that a package and any prefix work.
set(WAYPLAN_DEMO_DESTINATION ${CMAKE_INSTALL_DATADIR}/wayplan/demo)
file(RELATIVE_PATH WAYPLAN_DEMO_FROM_BINDIR ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${WAYPLAN_DEMO_DESTINATION})
target_compile_definitions(wayplan_start_folder PRIVATE WAYPLAN_DEMO_FROM_BINDIR="${WAYPLAN_DEMO_FROM_BINDIR}")

# The manual pages: roff written by hand, with the replay script format taken from
# docs/replay.md so that the page and the document never say different things. Compressed as
# Debian keeps them, without a name or time stamp in the gzip header.
add_executable(wayplan_man_page ${PROJECT_SOURCE_DIR}/tools/man_page.cpp)
set(WAYPLAN_MAN_DIR ${PROJECT_BINARY_DIR}/man)
set(WAYPLAN_MAN_PAGES)
foreach(page wayplan wayplan-replay wayplan-scan wayplan-import wayplan-export)
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.1.in ${WAYPLAN_MAN_DIR}/${page}.1.in
                 @ONLY)
  add_custom_command(
    OUTPUT ${WAYPLAN_MAN_DIR}/${page}.1 ${WAYPLAN_MAN_DIR}/${page}.1.gz
    COMMAND wayplan_man_page ${page}.1.in ${PROJECT_SOURCE_DIR}/docs/replay.md ${page}.1
    COMMAND gzip -9nkf ${page}.1
    DEPENDS wayplan_man_page ${WAYPLAN_MAN_DIR}/${page}.1.in ${PROJECT_SOURCE_DIR}/docs/replay.md
    WORKING_DIRECTORY ${WAYPLAN_MAN_DIR}
    COMMENT "Making the manual page ${page}(1)"
    VERBATIM)
  list(APPEND WAYPLAN_MAN_PAGES ${WAYPLAN_MAN_DIR}/${page}.1.gz)
endforeach()
add_custom_command(
  OUTPUT ${WAYPLAN_MAN_DIR}/changelog.gz
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/dist/changelog > changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/dist/changelog
  WORKING_DIRECTORY ${WAYPLAN_MAN_DIR})
add_custom_target(wayplan_manual_pages ALL DEPENDS ${WAYPLAN_MAN_PAGES}
                                                   ${WAYPLAN_MAN_DIR}/changelog.gz)
# Everything the install rules below take from the build, so that a build of just the programs
# (tools/demo.sh) can be installed and packaged all the same.
add_custom_target(wayplan_installed_files)
add_dependencies(wayplan_installed_files wayplan wayplan-replay wayplan-scan wayplan-import
                 wayplan-export wayplan_manual_pages)

install(TARGETS wayplan wayplan-replay wayplan-scan wayplan-import wayplan-export RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${WAYPLAN_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        PERMISSIONS ${WAYPLAN_DATA_PERMISSIONS})
install(FILES ${PROJECT_SOURCE_DIR}/dist/wayplan.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications PERMISSIONS ${WAYPLAN_DATA_PERMISSIONS})
install(FILES ${PROJECT_SOURCE_DIR}/dist/wayplan.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        PERMISSIONS ${WAYPLAN_DATA_PERMISSIONS})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/demo/ DESTINATION ${WAYPLAN_DEMO_DESTINATION}
        FILE_PERMISSIONS ${WAYPLAN_DATA_PERMISSIONS})
# lintian's tags that do not fit this package, each with its reason.
install(FILES ${PROJECT_SOURCE_DIR}/dist/lintian-overrides RENAME wayplan
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides PERMISSIONS ${WAYPLAN_DATA_PERMISSIONS})
install(FILES ${PROJECT_SOURCE_DIR}/dist/copyright ${WAYPLAN_MAN_DIR}/changelog.gz
              ${PROJECT_SOURCE_DIR}/docs/replay.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR} PERMISSIONS ${WAYPLAN_DATA_PERMISSIONS})

# The package: its Depends come from the shared libraries the programs are linked with, so a
# build without SDL2 or chafa does not ask for them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wayplan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "WayPlan developers <wayplan@example.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "WayPlan developers <wayplan@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "flight route planner for flight simulator scenery")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "WayPlan reads the scenery files of a desktop flight simulator for radio\n"
    "navaids and ILS stations and shows the area between two airports as a map,\n"
    "on which the route is cut into maps and its waypoints are picked with the\n"
    "keys or the mouse. It writes a route report with legs, radials and distances,\n"
    "and a fuel and time estimate. It runs in a window, in a terminal, or from a\n"
    "script. wayplan-import makes a world of the real navaids and airports from\n"
    "the open data of flightgear-data-base; wayplan-export writes a route as GPX.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window reads its text font from console-data's file at start.
if(WAYPLAN_HAVE_SDL)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS console-data)
endif()
# Printing tries lp first, then lpr; flightgear-data-base holds the real world's navaids and
# airports that wayplan-import reads by default.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client | cups-bsd | lpr, flightgear-data-base")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Stripped as dh_strip does, .comment and .note included, by the script below rather than by
# CPACK_STRIP_FILES, which leaves them.
set(CPACK_STRIP_FILES OFF)
set(WAYPLAN_STRIP_SCRIPT ${PROJECT_BINARY_DIR}/package/strip_programs.cmake)
configure_file(${PROJECT_SOURCE_DIR}/cmake/strip_programs.cmake.in ${WAYPLAN_STRIP_SCRIPT} @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${WAYPLAN_STRIP_SCRIPT})

# Reproducible: every time stamp in the package is the date of the latest changelog entry,
# unless SOURCE_DATE_EPOCH is set when cpack runs.
find_program(WAYPLAN_DPKG_PARSECHANGELOG dpkg-parsechangelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/dist/changelog)
set(WAYPLAN_SOURCE_DATE_EPOCH "")
if(WAYPLAN_DPKG_PARSECHANGELOG)
  execute_process(COMMAND ${WAYPLAN_DPKG_PARSECHANGELOG} -l ${PROJECT_SOURCE_DIR}/dist/changelog
                          -STimestamp
                  OUTPUT_VARIABLE WAYPLAN_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(NOT WAYPLAN_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(STATUS "WayPlan: no date from dist/changelog (dpkg-parsechangelog); a package made "
                 "without SOURCE_DATE_EPOCH set carries the time it is made")
  set(WAYPLAN_SOURCE_DATE_EPOCH "")
endif()
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/package/package_time.cmake)
configure_file(${PROJECT_SOURCE_DIR}/cmake/package_time.cmake.in ${CPACK_PROJECT_CONFIG_FILE}
               @ONLY)
include(CPack)
