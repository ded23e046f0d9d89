# The view's 240-ray cast beside the bare grid walks of the same rays.
mazewalk_bench(bench_raycast SOURCES bench_raycast.cpp LIBS viewer_harness)
target_compile_definitions(bench_raycast PRIVATE MAZEWALK_DATA_DIR="${MAZEWALK_DATA_DIR}")
add_dependencies(bench_raycast data_tables)
