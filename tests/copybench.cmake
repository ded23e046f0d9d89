# copybench: the report text and the copy routines in-process, and the
# program itself run end to end.
mazewalk_test(copybench_test SOURCES copybench_test.cpp LIBS copybench_core)

# The program built once more with its two block allocations able to fail on
# request (malloc of the program's own object wrapped at link time), for the
# allocation assertions.
add_executable(copybench_failalloc
  ${CMAKE_SOURCE_DIR}/copybench/copybench.cpp copybench_failalloc.cpp)
target_link_libraries(copybench_failalloc PRIVATE copybench_core platform)
target_link_options(copybench_failalloc PRIVATE -Wl,--wrap=malloc)

mazewalk_test(copybench_run_test SOURCES copybench_run_test.cpp)
add_dependencies(copybench_run_test copybench copybench_failalloc)
target_compile_definitions(copybench_run_test PRIVATE
  COPYBENCH_FAILALLOC="$<TARGET_FILE:copybench_failalloc>")
