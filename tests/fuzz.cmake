# libFuzzer targets (clang, MAZEWALK_FUZZ=ON) for the loaders, the key-script
# parser and the player's movement.  Each target compiles its own copy of
# the modules it drives, so that they carry the fuzzer's coverage; the
# loaders' fatal ends are caught through the platform's fatal-exit hook.
# .ci/fuzz-loaders.sh runs each for a while on its seed corpus
# (tests/corpus/<target>).
if(MAZEWALK_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(mw ${CMAKE_SOURCE_DIR}/mazewalk)
  function(mazewalk_fuzz_target name)
    add_executable(${name} ${ARGN})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined
                           -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE platform mazewalk_core_headers pcxformat_headers test_headers)
    target_compile_definitions(${name} PRIVATE MAZEWALK_DATA_DIR="${MAZEWALK_DATA_DIR}")
  endfunction()

  mazewalk_fuzz_target(fuzz_worldmap fuzz_worldmap.cpp ${mw}/init_map.cpp ${mw}/globals.cpp
                       ${CMAKE_SOURCE_DIR}/platform/fatal.cpp)
  mazewalk_fuzz_target(fuzz_bitmaps fuzz_bitmaps.cpp ${mw}/init_bitmaps.cpp ${mw}/pcx.cpp
                       ${mw}/vga.cpp ${mw}/globals.cpp ${CMAKE_SOURCE_DIR}/pcxformat/pcxformat.cpp
                       ${CMAKE_SOURCE_DIR}/platform/fatal.cpp)
  mazewalk_fuzz_target(fuzz_keyscript fuzz_keyscript.cpp ${CMAKE_SOURCE_DIR}/platform/run/keyscript.cpp)
  mazewalk_fuzz_target(fuzz_tables fuzz_tables.cpp ${mw}/tables.cpp ${mw}/globals.cpp)
  # The walk: every viewer module but main, the position check wrapped
  # around RenderView (see walk_support.h), and the build's tables.dat.
  file(GLOB walk_modules ${mw}/*.cpp)
  list(REMOVE_ITEM walk_modules ${mw}/main.cpp)
  mazewalk_fuzz_target(fuzz_walk fuzz_walk.cpp walk_support.cpp viewer_harness.cpp ${walk_modules})
  target_link_libraries(fuzz_walk PRIVATE pcxformat platform_testing)
  target_link_options(fuzz_walk PRIVATE -Wl,--wrap=_Z10RenderViewv)
  mazewalk_needs(fuzz_walk data_tables)
endif()
