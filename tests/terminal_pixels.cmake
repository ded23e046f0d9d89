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

# mazewalk in xterm and kitty on a virtual X server of its own (it skips,
# saying so, where Xvfb or a terminal is missing).
find_package(X11)
if(X11_FOUND AND TARGET mazewalk)
  add_executable(terminal_x11_test terminal_x11_test.cpp window_support.cpp)
  target_link_libraries(terminal_x11_test PRIVATE test_support X11::X11 PNG::PNG GTest::gtest GTest::gtest_main)
  target_compile_definitions(terminal_x11_test PRIVATE
    MAZEWALK_BIN_DIR="${MAZEWALK_BIN_DIR}"
    MAZEWALK_DATA_DIR="${MAZEWALK_DATA_DIR}"
    MAZEWALK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  mazewalk_needs(terminal_x11_test mazewalk mazewalk_terminal data_set data_tables)
  add_test(NAME terminal_x11 COMMAND terminal_x11_test)
  set_tests_properties(terminal_x11 PROPERTIES TIMEOUT 600 LABELS display)
  foreach(terminal xterm kitty)
    find_program(have_${terminal} ${terminal})
    if(NOT have_${terminal})
      mazewalk_summary(tests "left out: the ${terminal} test: ${terminal} not found (scripts/bootstrap.sh test installs it)")
    endif()
  endforeach()
elseif(NOT X11_FOUND)
  mazewalk_summary(tests "left out: the xterm and kitty tests: the X11 headers not found (install libx11-dev)")
endif()
