# Start-up of a 1-frame headless mazewalk run beside a trivial program that
# reads the same files.
if(TARGET mazewalk)
  add_executable(startup_floor startup_floor.cpp)
  mazewalk_bench(bench_startup SOURCES bench_startup.cpp)
  target_compile_definitions(bench_startup PRIVATE
    MAZEWALK_BIN_DIR="${MAZEWALK_BIN_DIR}" MAZEWALK_DATA_DIR="${MAZEWALK_DATA_DIR}"
    STARTUP_FLOOR="$<TARGET_FILE:startup_floor>")
  add_dependencies(bench_startup mazewalk startup_floor)
  mazewalk_needs(bench_startup data_set data_tables)
endif()
