# The layers of src/ are targets, and each target has an include root of its own in the build
# tree: a folder of symbolic links to just the source folders or header files the layer offers,
# under the names the includes spell ("maps/picking.h", "platform/console.h"). A file sees the
# roots of its own target and of the targets that target links, and nothing else of src/, so
# an include that reaches past them does not compile.
set(WAYPLAN_INCLUDE_ROOTS ${PROJECT_BINARY_DIR}/include)

# wayplan_offer(TARGET PATH...): TARGET offers the folders or headers PATH (relative to src/) to
# itself and to every target that links it.
function(wayplan_offer target)
  set(root ${WAYPLAN_INCLUDE_ROOTS}/${target})
  file(REMOVE_RECURSE ${root})
  foreach(path IN LISTS ARGN)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/src/${path})
      message(FATAL_ERROR "${target} offers src/${path}, which does not exist")
    endif()
    get_filename_component(folder ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${path} ${root}/${path} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
    # The fuzz build instruments every compiled layer.
    set_property(GLOBAL APPEND PROPERTY WAYPLAN_COMPILED_LAYERS ${target})
  endif()
endfunction()
