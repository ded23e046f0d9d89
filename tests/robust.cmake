# Faults at the edges of the programs: input files that cannot be read,
# names that must not reach the terminal raw, allocations that fail, output
# that cannot be written, and the long seeded walk (soak) with its position
# check.
mazewalk_test(test_mazewalk_readerrors SOURCES mazewalk_readerror_test.cpp LIBS pcxformat)
add_dependencies(test_mazewalk_readerrors mazewalk)
if(TARGET data_tables)
  add_dependencies(test_mazewalk_readerrors data_tables)
endif()

mazewalk_test(test_patterngen_writefail SOURCES patterngen_writefail_test.cpp)
add_dependencies(test_patterngen_writefail patterngen)
