mazewalk_test(test_viewer
  SOURCES viewer_control_test.cpp viewer_draw_test.cpp
  LIBS mazewalk_core)
mazewalk_needs(test_viewer data_tables)
