# The window display (SDL2): its keyboard table in-process, and window runs
# of a probe program (and of mazewalk) on a virtual X server, checked against
# headless runs, window captures and injected key presses.  The X tests run
# as one binary under one xvfb-run, so that they share one server.
if(NOT MAZEWALK_HAS_WINDOW)
  mazewalk_summary(tests "left out: the window tests: no window display")
endif()
if(MAZEWALK_HAS_WINDOW)
  mazewalk_test(window_scancodes_test SOURCES window_scancodes_test.cpp LIBS platform platform_scancodes)

  # A helper of the tests: built among them, not among the programs.
  add_executable(window_probe window_probe.cpp)
  target_link_libraries(window_probe PRIVATE platform)

  find_package(X11)
  find_program(XVFB_RUN xvfb-run)
  if(X11_FOUND AND XVFB_RUN)
    add_executable(window_x11_test
      window_x11_test.cpp window_open_test.cpp window_mazewalk_test.cpp window_signal_test.cpp window_gamepad_test.cpp
      window_support.cpp)
    target_link_libraries(window_x11_test PRIVATE test_support platform X11::X11 PNG::PNG
                          GTest::gtest GTest::gtest_main)
    target_compile_definitions(window_x11_test PRIVATE
      MAZEWALK_BIN_DIR="${MAZEWALK_BIN_DIR}"
      MAZEWALK_DATA_DIR="${MAZEWALK_DATA_DIR}"
      MAZEWALK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      WINDOW_PROBE="$<TARGET_FILE:window_probe>"
      PLATFORM_PROBE="$<TARGET_FILE:platform_probe>")
    add_dependencies(window_x11_test window_probe platform_probe)
    mazewalk_needs(window_x11_test mazewalk patterngen data_set data_tables)
    add_test(NAME window_x11
             COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:window_x11_test>)
    # Alone: under the load of the other tests, focus changes and key events
    # on the X server now and then come too late for the test's timing.
    set_tests_properties(window_x11 PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE LABELS display)
    if(MAZEWALK_SANITIZE)
      # The GL driver's allocations are reported as leaks of a module already
      # unloaded, which no suppression can name: sanitizer builds show their
      # windows through SDL's software renderer instead.
      set_tests_properties(window_x11 PROPERTIES ENVIRONMENT
        "LSAN_OPTIONS=suppressions='${CMAKE_CURRENT_SOURCE_DIR}/window_lsan.supp':print_suppressions=0;SDL_RENDER_DRIVER=software;SDL_FRAMEBUFFER_ACCELERATION=0")
    endif()
    # Alt+Enter once more, under a window manager on a server of its own;
    # the manager is gone before the server is, so that it cannot outlive
    # it onto the next test's server of the same number.
    find_program(OPENBOX openbox)
    if(OPENBOX)
      add_test(NAME window_x11_wm
               COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" sh -c
                       "${OPENBOX} >/dev/null 2>&1 & wm=$!; \"$0\" --gtest_filter=WindowRun.AltEnter*; status=$?; kill $wm; wait $wm; exit $status"
                       $<TARGET_FILE:window_x11_test>)
      set(wm_environment "WINDOW_TEST_WM=1")
      if(MAZEWALK_SANITIZE)
        list(APPEND wm_environment
          "LSAN_OPTIONS=suppressions='${CMAKE_CURRENT_SOURCE_DIR}/window_lsan.supp':print_suppressions=0"
          "SDL_RENDER_DRIVER=software" "SDL_FRAMEBUFFER_ACCELERATION=0")
      endif()
      set_tests_properties(window_x11_wm PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE LABELS display
                           ENVIRONMENT "${wm_environment}")
    else()
      mazewalk_summary(tests "left out: the window test under a window manager: openbox not found (install openbox)")
    endif()
  elseif(NOT XVFB_RUN)
    mazewalk_summary(tests "left out: the window tests on X: xvfb-run not found (install xvfb)")
  else()
    mazewalk_summary(tests "left out: the window tests on X: the X11 headers not found (install libx11-dev)")
  endif()
endif()
