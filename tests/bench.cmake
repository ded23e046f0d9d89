# What the benchmarks rely on: their places lie in open cells of the maps.
mazewalk_test(bench_places_test SOURCES bench_places_test.cpp)
mazewalk_needs(bench_places_test data_set)
