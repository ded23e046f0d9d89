# The player and the walls: the control loop's moves checked against the
# cells of the map, through the real loop and keyboard.
mazewalk_test(test_walls SLOW "WallsTest.SeededRandomWalksNeverEndAPassInAWall" SOURCES walls_test.cpp LIBS mazewalk_core)
mazewalk_needs(test_walls data_tables)
