# mazewalk's command line and the world rule, end to end; the bash
# completion of the command line.
mazewalk_test(test_mazewalk_command_line SOURCES mazewalk_command_line_test.cpp)
target_compile_definitions(test_mazewalk_command_line PRIVATE MKDATA_PATH="$<TARGET_FILE:mkdata>")
add_dependencies(test_mazewalk_command_line mazewalk patterngen copybench mkdata)
mazewalk_needs(test_mazewalk_command_line data_set data_tables)

mazewalk_test(test_mazewalk_completion SOURCES completion_test.cpp)
target_compile_definitions(test_mazewalk_completion PRIVATE MKDATA_PATH="$<TARGET_FILE:mkdata>")
add_dependencies(test_mazewalk_completion mazewalk settings_docs mkdata)

# The README's tables of settings, against the table they come from.
mazewalk_test(test_settings_docs SOURCES settings_docs_test.cpp)
target_compile_definitions(test_settings_docs PRIVATE SETTINGS_DOC="$<TARGET_FILE:settings_doc>")
add_dependencies(test_settings_docs settings_doc)
