# The face copy to the screen against a memcpy floor.
mazewalk_bench(bench_pictures SOURCES bench_pictures.cpp LIBS mazewalk_core)
