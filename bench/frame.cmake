mazewalk_bench(bench_frame SOURCES bench_frame.cpp LIBS viewer_harness)
target_compile_definitions(bench_frame PRIVATE MAZEWALK_DATA_DIR="${MAZEWALK_DATA_DIR}")
mazewalk_needs(bench_frame data_tables)
