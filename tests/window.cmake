# The window display (SDL2): its keyboard table in-process, and window runs
# of a probe program (and of mazewalk) under a virtual X server, checked
# against headless runs, window captures and injected key presses.
if(MAZEWALK_HAS_WINDOW)
  mazewalk_test(window_scancodes_test SOURCES window_scancodes_test.cpp LIBS platform)
  target_link_libraries(window_scancodes_test PRIVATE PkgConfig::SDL2)

  mazewalk_program(window_probe window_probe.cpp)
  target_link_libraries(window_probe PRIVATE platform)
endif()
