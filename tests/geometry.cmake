# The renderer's geometry: the trigonometric and projection tables, ray
# casting, and the world map with its wall grids.  The table tests read the
# tables.dat that the build writes.
mazewalk_test(tables_test SOURCES tables_test.cpp LIBS mazewalk_core)
mazewalk_test(raycast_test SOURCES raycast_test.cpp LIBS mazewalk_core)
mazewalk_test(worldmap_test SOURCES worldmap_test.cpp LIBS mazewalk_core)
add_dependencies(tables_test data_tables)
add_dependencies(raycast_test data_tables)
