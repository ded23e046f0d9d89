# The screenshots in docs/ replayed from their key scripts.
mazewalk_test(test_docs SOURCES docs_screenshots_test.cpp)
add_dependencies(test_docs mazewalk data_set data_tables)
