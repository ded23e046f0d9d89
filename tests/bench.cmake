# What the benchmarks rely on: their places lie in open cells of the maps.
mazewalk_headers(bench_places_headers ../bench/frame_places.h)
mazewalk_test(bench_places_test SOURCES bench_places_test.cpp LIBS bench_places_headers mazewalk_core_headers)
mazewalk_needs(bench_places_test data_set)
