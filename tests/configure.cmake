# The summary that configure ends with, through scripts/configure.sh, on
# scratch folders configured on this machine as it is and with pkg-config
# finding nothing; it must agree with what this build found.
mazewalk_test(configure_summary_test LABELS package SOURCES configure_summary_test.cpp)
set(has_window 0)
set(has_terminal 0)
if(MAZEWALK_HAS_WINDOW)
  set(has_window 1)
endif()
if(MAZEWALK_HAS_TERMINAL)
  set(has_terminal 1)
endif()
target_compile_definitions(configure_summary_test PRIVATE MAZEWALK_CMAKE="${CMAKE_COMMAND}"
  MAZEWALK_HAS_WINDOW_DISPLAY=${has_window} MAZEWALK_HAS_TERMINAL_DISPLAY=${has_terminal})

# The build's own lines (scripts/build.sh) and make test's, cut to an
# 80-column terminal (scripts/ctest_lines.sh), on small projects of the
# test's own.
mazewalk_test(build_lines_test SOURCES build_lines_test.cpp)
target_compile_definitions(build_lines_test PRIVATE MAZEWALK_CMAKE="${CMAKE_COMMAND}")
