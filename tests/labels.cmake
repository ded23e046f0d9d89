# Every test has exactly one label of its kind (tests/check_labels.py).
find_program(MAZEWALK_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(MAZEWALK_PYTHON3 python3)
add_test(NAME Conventions.EveryTestHasOneLabelOfItsKind
         COMMAND ${MAZEWALK_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/check_labels.py
                 ${CMAKE_CTEST_COMMAND} ${CMAKE_BINARY_DIR})
set_tests_properties(Conventions.EveryTestHasOneLabelOfItsKind PROPERTIES LABELS quick)
