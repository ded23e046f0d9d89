# The summary that configure ends with: what the build makes and what it
# leaves out, and why, in a line or two an item.  The folder that decides
# an item says it:
#
#   mazewalk_summary(ITEM TEXT)
#       The first call for ITEM gives its line, each later one a line under
#       it: mazewalk_summary(window "left out: SDL2 not found (install
#       libsdl2-dev)"), mazewalk_summary(tests "left out: ...").
#
#   mazewalk_write_summary()
#       At the end of configure: shows the summary among CMake's own lines
#       and writes it to summary.txt in the build folder, which
#       scripts/configure.sh shows on the terminal (CMake's own lines go to
#       its log there).
#
# The items come in this order, any other after them.
set(MAZEWALK_SUMMARY_ORDER build window terminal pictures tests benchmarks page)

function(mazewalk_summary item text)
  get_property(items GLOBAL PROPERTY MAZEWALK_SUMMARY_ITEMS)
  if(NOT item IN_LIST items)
    set_property(GLOBAL APPEND PROPERTY MAZEWALK_SUMMARY_ITEMS ${item})
  endif()
  set_property(GLOBAL APPEND PROPERTY MAZEWALK_SUMMARY_${item} "${text}")
endfunction()

function(mazewalk_write_summary)
  get_property(items GLOBAL PROPERTY MAZEWALK_SUMMARY_ITEMS)
  set(ordered "")
  foreach(item ${MAZEWALK_SUMMARY_ORDER})
    if(item IN_LIST items)
      list(APPEND ordered ${item})
    endif()
  endforeach()
  foreach(item ${items})
    if(NOT item IN_LIST ordered)
      list(APPEND ordered ${item})
    endif()
  endforeach()
  set(text "")
  message(STATUS "What this build makes:")
  foreach(item ${ordered})
    get_property(lines GLOBAL PROPERTY MAZEWALK_SUMMARY_${item})
    set(label "${item}:")
    foreach(line ${lines})
      string(LENGTH "${label}" width)
      math(EXPR pad "12 - ${width}")
      string(REPEAT " " ${pad} spaces)
      string(APPEND text "  ${label}${spaces}${line}\n")
      message(STATUS "  ${label}${spaces}${line}")
      set(label "")
    endforeach()
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/summary.txt "${text}")
endfunction()
