# Faults at the edges of the programs: input files that cannot be read,
# names that must not reach the terminal raw, allocations that fail, output
# that cannot be written, and the long seeded walk (soak) with its position
# check.
mazewalk_test(test_mazewalk_readerrors SOURCES mazewalk_readerror_test.cpp LIBS pcxformat)
add_dependencies(test_mazewalk_readerrors mazewalk)
mazewalk_needs(test_mazewalk_readerrors data_tables)

mazewalk_test(test_patterngen_writefail SOURCES patterngen_writefail_test.cpp)
add_dependencies(test_patterngen_writefail patterngen)

# The viewer once more, with one allocation failing on request (FAILALLOC),
# for the allocation-failure reports.
add_executable(mazewalk_failalloc ${CMAKE_SOURCE_DIR}/mazewalk/main.cpp mazewalk_failalloc.cpp)
target_link_libraries(mazewalk_failalloc PRIVATE mazewalk_core)
target_link_options(mazewalk_failalloc PRIVATE -Wl,--wrap=malloc,--wrap=calloc)
mazewalk_test(test_mazewalk_failalloc SOURCES mazewalk_failalloc_test.cpp LIBS pcxformat)
add_dependencies(test_mazewalk_failalloc mazewalk_failalloc)
mazewalk_needs(test_mazewalk_failalloc data_tables)
target_compile_definitions(test_mazewalk_failalloc PRIVATE
  MAZEWALK_FAILALLOC="$<TARGET_FILE:mazewalk_failalloc>")

# The soak (see soak_test.cpp): the real control loop, its RenderView calls
# wrapped with the position check.
mazewalk_test(test_soak LABELS slow SOURCES soak_test.cpp walk_support.cpp LIBS viewer_harness)
target_link_options(test_soak PRIVATE -Wl,--wrap=_Z10RenderViewv)
mazewalk_needs(test_soak data_set data_tables)

mazewalk_test(test_fatal_exit SOURCES fatal_exit_test.cpp LIBS mazewalk_core)
