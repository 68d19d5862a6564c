# The layers of src/ are targets, and each target has an include root of its own in the build
# tree: a folder of symbolic links to just the source folders or header files the layer offers,
# under the names the includes spell ("maps/picking.h", "platform/console.h"). A file sees the
# roots of its own target and of the targets that target links, and nothing else of src/, so
# an include that reaches past them does not compile.
set(WAYPLAN_INCLUDE_ROOTS ${PROJECT_BINARY_DIR}/include)

# wayplan_offer(TARGET [FROM FOLDER] PATH...): TARGET offers the folders or headers PATH (relative
# to src/, or to FOLDER of the project) to itself and to every target that links it.
function(wayplan_offer target)
  cmake_parse_arguments(PARSE_ARGV 1 offer "" FROM "")
  set(base src)
  if(offer_FROM)
    set(base ${offer_FROM})
  endif()
  set(root ${WAYPLAN_INCLUDE_ROOTS}/${target})
  file(REMOVE_RECURSE ${root})
  foreach(path IN LISTS offer_UNPARSED_ARGUMENTS)
    set(source ${PROJECT_SOURCE_DIR}/${base}/${path})
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "${target} offers ${base}/${path}, which does not exist")
    endif()
    get_filename_component(folder ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${source} ${root}/${path} SYMBOLIC)
    # What the include wall (cmake/include_wall.cmake) wants included by the layer's name.
    if(IS_DIRECTORY ${source})
      file(GLOB headers ${source}/*.h)
    else()
      set(headers ${source})
    endif()
    set_property(GLOBAL APPEND PROPERTY WAYPLAN_OFFERED_HEADERS ${headers})
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
  if(base STREQUAL "src" AND NOT type STREQUAL "INTERFACE_LIBRARY")
    # The fuzz build instruments every compiled layer.
    set_property(GLOBAL APPEND PROPERTY WAYPLAN_COMPILED_LAYERS ${target})
  endif()
endfunction()
