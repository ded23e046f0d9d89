# How runs end: outputs that cannot be written and their statuses, with the
# platform's probe and the three programs.
mazewalk_test(test_endings SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/endings_test.cpp)
target_compile_definitions(test_endings PRIVATE PLATFORM_PROBE="$<TARGET_FILE:platform_probe>")
add_dependencies(test_endings platform_probe mazewalk patterngen copybench)
mazewalk_needs(test_endings data_set data_tables)
