# What each library lets its users include.  Every include line of the
# project names a header by its path from the top of the tree
# (#include "platform/run/settings.h"), yet nothing includes from the top of
# the tree: a library lays the headers it exports out in a folder of the
# build of their own, include/NAME/ (each header a link to its source, at
# its path from the top), and only the targets that link NAME include from
# there.  A header that none of a target's sets holds is not found, so the
# one-way arrows of platform/'s wings (scripts/wings.sh states them) hold by
# construction: a file of platform/run/ that includes platform/machine.h
# does not compile.
#
#   mazewalk_headers(NAME [HEADER...] [EXCEPT HEADER...])
#       NAME becomes an interface library holding the named headers of the
#       folder being read (paths relative to it), or, when none is named,
#       every *.h of that folder but those after EXCEPT (a header added
#       later joins at the next build).  Link it PUBLIC for a library's
#       users, PRIVATE for its own files, INTERFACE from another set whose
#       headers include these.
#
#   mazewalk_wing(TARGET [EXCEPT HEADER...])
#       TARGET, a library of platform/, exports the headers of its folder
#       (mazewalk_headers as above) as TARGET_headers, linked PUBLIC.  And
#       it is a wing: no module may link it (mazewalk_check_modules), since
#       a module would carry a second copy of the wing's tables (the signal
#       path's rescue table, the settings) beside the program's.
#
#   mazewalk_check_modules()
#       Called once every target is defined: configure fails when a module
#       (mazewalk_module, platform/CMakeLists.txt) links a wing, directly or
#       through another library.  A module links header sets
#       (TARGET_headers) and libraries that hold no state of the run.

function(mazewalk_headers name)
  cmake_parse_arguments(H "" "" "EXCEPT" ${ARGN})
  set(headers ${H_UNPARSED_ARGUMENTS})
  if(NOT headers)
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(H_EXCEPT)
      list(REMOVE_ITEM headers ${H_EXCEPT})
    endif()
  endif()
  # Laid out again at each configure, so that a header removed from the
  # source or from the list is gone from the set too.
  set(stage ${CMAKE_BINARY_DIR}/include/${name})
  file(REMOVE_RECURSE ${stage})
  foreach(header ${headers})
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/${header})
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "mazewalk_headers(${name}): no header ${source}")
    endif()
    file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} ${source})
    get_filename_component(dir ${stage}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${source} ${stage}/${path} SYMBOLIC)
  endforeach()
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${stage})
endfunction()

function(mazewalk_wing target)
  mazewalk_headers(${target}_headers ${ARGN})
  target_link_libraries(${target} PUBLIC ${target}_headers)
  set_property(TARGET ${target} PROPERTY MAZEWALK_WING ON)
endfunction()

# The project's targets that `target` links, directly or through the
# libraries it links, into the variable `out`.
function(mazewalk_linked_targets target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    set(property INTERFACE_LINK_LIBRARIES)
    if(current STREQUAL target)
      set(property LINK_LIBRARIES)
    endif()
    get_target_property(links ${current} ${property})
    foreach(link ${links})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(TARGET ${link} AND NOT link IN_LIST seen)
        list(APPEND seen ${link})
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(mazewalk_check_modules)
  get_property(modules GLOBAL PROPERTY MAZEWALK_MODULES)
  foreach(module ${modules})
    mazewalk_linked_targets(${module} linked)
    foreach(link ${linked})
      get_target_property(wing ${link} MAZEWALK_WING)
      if(wing)
        message(FATAL_ERROR "the module ${module} links ${link}, a wing of platform/: it would carry a "
                            "second copy of the wing's tables; link the wing's headers (${link}_headers) "
                            "and leave its code to the program")
      endif()
    endforeach()
  endforeach()
endfunction()
