# How runs end: outputs that cannot be written and their statuses, with the
# platform's probe and the three programs.
mazewalk_test(test_endings SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/endings_test.cpp)
target_compile_definitions(test_endings PRIVATE PLATFORM_PROBE="$<TARGET_FILE:platform_probe>")
add_dependencies(test_endings platform_probe mazewalk patterngen copybench)
mazewalk_needs(test_endings data_set data_tables)

# The terminal closed under a run (scripts/terminal_close.sh, three runs
# here; the script alone repeats it twenty times): recording and clip
# complete, nothing temporary left.
add_test(NAME TerminalClose.PaneClosedUnderARunKeepsEveryOutput
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/terminal_close.sh ${CMAKE_BINARY_DIR} 3)
set_tests_properties(TerminalClose.PaneClosedUnderARunKeepsEveryOutput PROPERTIES LABELS display)
