# Tests of the stand-in PC (platform/ itself, and the run's settings, key
# scripts, signals and picture folder in platform/run/).  The probe is a
# small program of the machine for the tests that need a process of their
# own (environment, exit, at-exit screenshot).
add_executable(platform_probe ${CMAKE_CURRENT_SOURCE_DIR}/platform_probe.cpp)
target_link_libraries(platform_probe PRIVATE platform platform_testing test_headers)

# The signals' tests wait out the machine's grace time; a key script from
# an endless pipe is read to its 64 MB.
mazewalk_test(test_platform SLOW "PlatformSignals.*:PlatformSettings.KeyScriptsFromPipesAreBoundedAndNeverWaitedFor"
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/platform_keyboard_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/platform_timer_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/platform_screen_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/platform_settings_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/platform_assertion_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/platform_printable_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/capture_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/platform_signal_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/signal_path_test.cpp
  LIBS platform platform_capture PNG::PNG)
target_compile_definitions(test_platform PRIVATE PLATFORM_PROBE="$<TARGET_FILE:platform_probe>")
add_dependencies(test_platform platform_probe)

# The display's pace, on a clock the test steps.
mazewalk_test(frame_pacer_test SOURCES frame_pacer_test.cpp LIBS platform_display_headers)
