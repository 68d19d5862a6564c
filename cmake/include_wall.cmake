# The includes the include roots cannot stop, checked at every build: a quoted include is looked
# up in the including file's own folder before any include root, and an outside library's
# headers sit in the system's folders, which every target sees. So:
#  - no quoted include climbs out of its folder ("../") or reaches into a folder below its own
#    ("model/machine.h" written in src/platform/);
#  - in src/ and apps/, a quoted include by a bare name is of a header that no target offers (a
#    folder's own helper); an offered header is included by its layer's name, through the roots;
#  - an outside library's headers are included only in the folders of the targets that link it.
# Run as a script (cmake -P) by the build, with WAYPLAN_WALL_RULES naming the file that
# include_wall_rules() below writes at configure time.

# Which headers each outside library brings, and the folders whose targets link it. The same in
# every build, whether the library is found or not, so a build without it checks the same files.
set(WAYPLAN_WALL_LIBRARIES SDL2 X11 CHAFA PNG ZLIB)
set(WAYPLAN_WALL_SDL2_HEADERS "SDL")
set(WAYPLAN_WALL_SDL2_FOLDERS src/platform/window tests/platform bench)
set(WAYPLAN_WALL_X11_HEADERS "X11/")
set(WAYPLAN_WALL_X11_FOLDERS src/platform/window)
set(WAYPLAN_WALL_CHAFA_HEADERS "chafa" "glib")
set(WAYPLAN_WALL_CHAFA_FOLDERS src/platform/terminal/chafa)
set(WAYPLAN_WALL_PNG_HEADERS "png.h")
set(WAYPLAN_WALL_PNG_FOLDERS src/platform/model tests/platform)
set(WAYPLAN_WALL_ZLIB_HEADERS "zlib.h" "zconf.h")
set(WAYPLAN_WALL_ZLIB_FOLDERS src/platform/terminal src/platform/window src/import tests/platform
                              tests/import)
# The folders whose files the wall holds.
set(WAYPLAN_WALL_FOLDERS src apps tests bench fuzz tools)

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.20)
  include(${WAYPLAN_WALL_RULES})
  set(refused)
  foreach(file IN LISTS WAYPLAN_WALL_FILES)
    file(RELATIVE_PATH name ${WAYPLAN_WALL_SOURCE_DIR} ${file})
    get_filename_component(folder ${file} DIRECTORY)
    file(RELATIVE_PATH folder_name ${WAYPLAN_WALL_SOURCE_DIR} ${folder})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]*)\"")
        set(path ${CMAKE_MATCH_1})
        if(path MATCHES "^\\.\\./|/\\.\\./")
          list(APPEND refused "${name}: #include \"${path}\" climbs out of its folder")
        elseif(path MATCHES "/" AND EXISTS ${folder}/${path})
          list(APPEND refused
               "${name}: #include \"${path}\" is found beside the file, not through the layers")
        elseif(NOT path MATCHES "/" AND ${folder}/${path} IN_LIST WAYPLAN_WALL_OFFERED)
          list(APPEND refused "${name}: #include \"${path}\" is offered by a layer: include it "
                              "by the layer's name")
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]*)>")
        set(path ${CMAKE_MATCH_1})
        foreach(library IN LISTS WAYPLAN_WALL_LIBRARIES)
          foreach(start IN LISTS WAYPLAN_WALL_${library}_HEADERS)
            string(FIND "${path}" "${start}" at)
            if(at EQUAL 0 AND NOT folder_name IN_LIST WAYPLAN_WALL_${library}_FOLDERS)
              list(JOIN WAYPLAN_WALL_${library}_FOLDERS "/, " folders)
              list(APPEND refused "${name}: #include <${path}> is of ${library}, which only the "
                                  "targets in ${folders}/ link")
            endif()
          endforeach()
        endforeach()
      endif()
    endforeach()
  endforeach()
  if(refused)
    list(JOIN refused "\n  " text)
    message(FATAL_ERROR "includes past the layers:\n  ${text}")
  endif()
  file(TOUCH ${WAYPLAN_WALL_STAMP})
  return()
endif()

# The targets defined in `folder` and the folders below it.
function(wayplan_wall_targets folder out)
  get_property(found DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(below DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS below)
    wayplan_wall_targets(${sub} sub_found)
    list(APPEND found ${sub_found})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# include_wall_rules(): at the end of the configure step, writes what the check needs and adds it
# to every build (target wayplan_include_wall).
function(include_wall_rules)
  # A folder listed for a library must, where this build compiles it and links the library,
  # hold a source of a target that links it, so the lists cannot outlive the links.
  set(targets)
  wayplan_wall_targets(${PROJECT_SOURCE_DIR} targets)
  set(compiled)
  foreach(target IN LISTS targets)
    get_target_property(base ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    set(folders)
    foreach(source IN LISTS sources)
      get_filename_component(source ${source} ABSOLUTE BASE_DIR ${base})
      get_filename_component(folder ${source} DIRECTORY)
      file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
      list(APPEND folders ${folder})
    endforeach()
    list(APPEND compiled ${folders})
    set(${target}_folders ${folders})
  endforeach()
  foreach(library IN LISTS WAYPLAN_WALL_LIBRARIES)
    set(imported PkgConfig::${library})
    if(library STREQUAL "PNG" OR library STREQUAL "ZLIB")
      set(imported ${library}::${library})
    endif()
    if(NOT TARGET ${imported})
      continue()
    endif()
    set(linking)
    foreach(target IN LISTS targets)
      get_target_property(links ${target} LINK_LIBRARIES)
      if(imported IN_LIST links)
        list(APPEND linking ${${target}_folders})
      endif()
    endforeach()
    foreach(folder IN LISTS WAYPLAN_WALL_${library}_FOLDERS)
      if(folder IN_LIST compiled AND NOT folder IN_LIST linking)
        message(FATAL_ERROR "cmake/include_wall.cmake lets ${folder}/ include ${library}, "
                            "which no target there links")
      endif()
    endforeach()
  endforeach()

  set(files)
  foreach(folder IN LISTS WAYPLAN_WALL_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp
         ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    list(APPEND files ${found})
  endforeach()
  list(SORT files)
  get_property(offered GLOBAL PROPERTY WAYPLAN_OFFERED_HEADERS)
  set(rules ${PROJECT_BINARY_DIR}/include_wall_rules.cmake)
  file(WRITE ${rules}
       "set(WAYPLAN_WALL_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")\n"
       "set(WAYPLAN_WALL_FILES \"${files}\")\n"
       "set(WAYPLAN_WALL_OFFERED \"${offered}\")\n")
  set(stamp ${PROJECT_BINARY_DIR}/include_wall.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DWAYPLAN_WALL_RULES=${rules} -DWAYPLAN_WALL_STAMP=${stamp} -P
            ${PROJECT_SOURCE_DIR}/cmake/include_wall.cmake
    DEPENDS ${files} ${rules} ${PROJECT_SOURCE_DIR}/cmake/include_wall.cmake
    COMMENT "Checking the includes against the layers"
    VERBATIM)
  add_custom_target(wayplan_include_wall ALL DEPENDS ${stamp})
endfunction()
