# Debian's build flags for the optimised builds, so that the programs a package is made of are
# hardened as Debian builds its own (fortified functions, a strong stack protector, format
# checks, relocations read-only and bound at start), and source paths are mapped so that two
# builds of one tree, wherever it lies, give the same binaries. The optimisation and debug flags
# stay the build type's. Debug, sanitizer and fuzz builds are left as they are: fortified
# functions want optimisation, and the sanitizers bring their own checks.
option(WAYPLAN_DEBIAN_FLAGS "Add dpkg-buildflags' hardening flags to the optimised builds" ON)
find_program(WAYPLAN_DPKG_BUILDFLAGS dpkg-buildflags)
set(WAYPLAN_OPTIMISED_BUILD "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")

if(WAYPLAN_DEBIAN_FLAGS AND NOT WAYPLAN_SANITIZE AND NOT WAYPLAN_FUZZ)
  if(WAYPLAN_DPKG_BUILDFLAGS)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${WAYPLAN_DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
      endif()
      separate_arguments(flags UNIX_COMMAND "${flags}")
      list(FILTER flags EXCLUDE REGEX "^-(g[0-9]*|O.*|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
      set(WAYPLAN_DEBIAN_${kind} ${flags})
    endforeach()
    add_compile_options(
      "$<${WAYPLAN_OPTIMISED_BUILD}:${WAYPLAN_DEBIAN_CPPFLAGS};${WAYPLAN_DEBIAN_CXXFLAGS}>")
    add_link_options("$<${WAYPLAN_OPTIMISED_BUILD}:${WAYPLAN_DEBIAN_LDFLAGS}>")
    list(JOIN WAYPLAN_DEBIAN_CPPFLAGS " " shown)
    foreach(kind CXXFLAGS LDFLAGS)
      list(JOIN WAYPLAN_DEBIAN_${kind} " " more)
      string(APPEND shown " " ${more})
    endforeach()
    message(STATUS "WayPlan: Debian's build flags for optimised builds: ${shown}")
  else()
    message(STATUS "WayPlan: no dpkg-buildflags; the programs are built without Debian's "
                   "hardening flags")
  endif()
  # The compiler runs in the build folder, which is named in the debug information and so in
  # the build ID; a build folder inside the tree is covered by the tree's own mapping.
  set(prefix_maps -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
  cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${PROJECT_BINARY_DIR}" NORMALIZE binary_in_source)
  if(NOT binary_in_source)
    list(APPEND prefix_maps -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
  endif()
  add_compile_options("$<${WAYPLAN_OPTIMISED_BUILD}:${prefix_maps}>")
endif()
