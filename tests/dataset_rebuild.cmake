# The data set's build rules: a scratch build of the project whose data/
# folder is deleted and built again.
mazewalk_test(test_dataset_rebuild LABELS package SOURCES dataset_rebuild_test.cpp)
target_compile_definitions(test_dataset_rebuild PRIVATE
  MAZEWALK_CXX_COMPILER="${CMAKE_CXX_COMPILER}"
  MAZEWALK_CMAKE="${CMAKE_COMMAND}")
add_dependencies(test_dataset_rebuild data_set data_tables)
