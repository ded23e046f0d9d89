# copybench's six runs, each beside glibc memcpy over the same blocks.
mazewalk_bench(bench_copy SOURCES bench_copy.cpp LIBS copybench_core platform)
