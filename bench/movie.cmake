mazewalk_bench(bench_movie SOURCES bench_movie.cpp LIBS viewer_harness platform_capture platform_media)
target_compile_definitions(bench_movie PRIVATE MAZEWALK_DATA_DIR="${MAZEWALK_DATA_DIR}")
mazewalk_needs(bench_movie data_set data_tables)
