# The terminal display's cells per frame of a walk against a direct
# half-block renderer, and its 256 colours against the picture.
if(MAZEWALK_HAS_TERMINAL AND TARGET terminal_capture)
  mazewalk_bench(bench_terminal SOURCES bench_terminal.cpp LIBS mazewalk_core platform_terminal terminal_capture)
  target_compile_definitions(bench_terminal PRIVATE MAZEWALK_DATA_DIR="${MAZEWALK_DATA_DIR}")
  mazewalk_needs(bench_terminal data_set data_tables)
endif()
