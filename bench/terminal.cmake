# The terminal display's cells per frame of a walk against a direct
# half-block renderer, and how near they come to the screen against the
# cells Chafa made before.
if(NOT MAZEWALK_HAS_TERMINAL)
  mazewalk_summary(benchmarks "left out: the terminal's: no terminal display")
endif()
# Chafa, the peer of the likeness, is the benchmark's alone.
pkg_check_modules(CHAFA IMPORTED_TARGET chafa>=1.8)
if(MAZEWALK_HAS_TERMINAL AND NOT CHAFA_FOUND)
  mazewalk_summary(benchmarks "left out: the terminal's cells: Chafa >= 1.8, their peer, not found (install libchafa-dev)")
endif()
if(MAZEWALK_HAS_TERMINAL AND TARGET terminal_capture AND CHAFA_FOUND)
  mazewalk_bench(bench_terminal SOURCES bench_terminal.cpp
                 LIBS viewer_harness platform_terminal terminal_capture PkgConfig::CHAFA)
  target_compile_definitions(bench_terminal PRIVATE MAZEWALK_DATA_DIR="${MAZEWALK_DATA_DIR}")
  mazewalk_needs(bench_terminal data_set data_tables)
endif()

# The display in tmux against a direct half-block renderer, and over a slow
# link.
if(MAZEWALK_HAS_TERMINAL AND TARGET terminal_capture AND TARGET mazewalk)
  mazewalk_bench(bench_terminal_tmux SOURCES bench_terminal_tmux.cpp
                 LIBS viewer_harness platform_terminal terminal_capture test_headers ${CMAKE_DL_LIBS})
  target_compile_definitions(bench_terminal_tmux PRIVATE
    MAZEWALK_DATA_DIR="${MAZEWALK_DATA_DIR}" MAZEWALK_BIN_DIR="${MAZEWALK_BIN_DIR}"
    TERMINAL_MODULE="$<TARGET_FILE:mazewalk_terminal>")
  add_dependencies(bench_terminal_tmux mazewalk mazewalk_terminal)
  mazewalk_needs(bench_terminal_tmux data_set data_tables)
endif()
