# The view's cast against a plain column-by-column cast, and every wall value
# cast and drawn.
mazewalk_test(test_cast_exact SOURCES cast_exact_test.cpp LIBS mazewalk_core)
add_dependencies(test_cast_exact data_tables data_set)
