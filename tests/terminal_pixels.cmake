# The terminal's pictures of pixels and its ending: the sixel and kitty
# pictures and where a frame may be cut, in-process; mazewalk on a
# pseudo-terminal that stops reading; and mazewalk in real xterm and kitty
# under a virtual X server of each test's own.
if(NOT MAZEWALK_HAS_TERMINAL)
  return()
endif()

mazewalk_test(terminal_pixels_test SOURCES terminal_pixels_test.cpp
              LIBS platform_terminal ZLIB::ZLIB LABELS quick)

mazewalk_test(terminal_ending_test SOURCES terminal_ending_test.cpp LIBS platform_terminal LABELS display)
mazewalk_needs(terminal_ending_test mazewalk data_set data_tables)
