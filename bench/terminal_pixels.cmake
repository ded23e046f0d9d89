# The terminal's sixel and kitty pictures against whole pictures by the
# simplest direct encoder: on a pseudo-terminal, and in xterm on a virtual
# X server of the benchmark's own.
if(MAZEWALK_HAS_TERMINAL AND TARGET mazewalk)
  mazewalk_bench(bench_terminal_pixels SOURCES bench_terminal_pixels.cpp
                 LIBS viewer_harness platform_terminal test_headers ${CMAKE_DL_LIBS})
  target_compile_definitions(bench_terminal_pixels PRIVATE
    MAZEWALK_DATA_DIR="${MAZEWALK_DATA_DIR}" MAZEWALK_BIN_DIR="${MAZEWALK_BIN_DIR}"
    TERMINAL_MODULE="$<TARGET_FILE:mazewalk_terminal>")
  add_dependencies(bench_terminal_pixels mazewalk mazewalk_terminal)
  mazewalk_needs(bench_terminal_pixels data_set data_tables)
endif()
