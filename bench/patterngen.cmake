# patterngen's screen saving beside a floor of plain byte writes.
mazewalk_bench(bench_pcxwrite SOURCES bench_pcxwrite.cpp LIBS patterngen_core platform platform_testing pcxformat)
