# The default data set: its pictures, palette and map as the build wrote
# them, the tool's behaviour, and the viewer loading the set.
mazewalk_test(test_dataset
  SOURCES dataset_pictures_test.cpp dataset_map_test.cpp dataset_tool_test.cpp world_check_test.cpp
  LIBS dataset_core pcxformat)
target_compile_definitions(test_dataset PRIVATE MKDATA_PATH="$<TARGET_FILE:mkdata>")
add_dependencies(test_dataset data_set mkdata)

if(TARGET mazewalk)
  mazewalk_test(test_dataset_viewer
    SOURCES dataset_viewer_test.cpp
    LIBS dataset_core pcxformat)
  target_compile_definitions(test_dataset_viewer PRIVATE MKDATA_PATH="$<TARGET_FILE:mkdata>")
  add_dependencies(test_dataset_viewer mazewalk data_set mkdata)
  mazewalk_needs(test_dataset_viewer data_tables)
endif()
