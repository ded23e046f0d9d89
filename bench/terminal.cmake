# The terminal display's cost per frame of a walk: bytes and CPU against a floor.
if(MAZEWALK_HAS_TERMINAL)
  mazewalk_bench(bench_terminal SOURCES bench_terminal.cpp LIBS mazewalk_core platform_terminal)
  target_compile_definitions(bench_terminal PRIVATE MAZEWALK_DATA_DIR="${MAZEWALK_DATA_DIR}")
  mazewalk_needs(bench_terminal data_set data_tables)
endif()
