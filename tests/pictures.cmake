# Pictures and the screen: the PCX format, the PCX reader, the VGA module and
# the bitmap set.  The picture tests link with --wrap=malloc so that single
# allocations can be made to fail.
mazewalk_test(test_pcxformat SOURCES pcxformat_test.cpp LIBS pcxformat)

mazewalk_test(test_pictures
  SOURCES pcx_test.cpp vga_test.cpp bitmaps_test.cpp pictures_support.cpp
  LIBS mazewalk_core)
target_link_options(test_pictures PRIVATE -Wl,--wrap=malloc)

# libFuzzer target for the PCX reader (clang only): its own copy of the
# picture modules, so that they carry the fuzzer's coverage instrumentation.
if(MAZEWALK_FUZZ)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(fuzz_readpcx
      fuzz_readpcx.cpp
      ${CMAKE_SOURCE_DIR}/mazewalk/pcx.cpp
      ${CMAKE_SOURCE_DIR}/mazewalk/init_bitmaps.cpp
      ${CMAKE_SOURCE_DIR}/mazewalk/vga.cpp
      ${CMAKE_SOURCE_DIR}/mazewalk/globals.cpp
      ${CMAKE_SOURCE_DIR}/pcxformat/pcxformat.cpp)
    target_compile_options(fuzz_readpcx PRIVATE -fsanitize=fuzzer,address,undefined
                           -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(fuzz_readpcx PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(fuzz_readpcx PRIVATE platform mazewalk_core_headers pcxformat_headers test_headers)
    mazewalk_summary(tests "with the fuzz targets")
  else()
    mazewalk_summary(tests "left out: the fuzz targets: they need clang (CXX=clang++)")
  endif()
endif()
