mazewalk_test(test_mazewalk_run
  SOURCES mazewalk_run_test.cpp mazewalk_inputs_test.cpp
  LIBS pcxformat)
add_dependencies(test_mazewalk_run mazewalk)
mazewalk_needs(test_mazewalk_run data_tables)
