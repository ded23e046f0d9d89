# What the programs load, and when.
mazewalk_test(modules_test SOURCES modules_test.cpp)
mazewalk_needs(modules_test mazewalk patterngen copybench data_set data_tables)
