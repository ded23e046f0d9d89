# patterngen with the size of its output file limited, so that only the
# final flush of eggcartn.pcx fails.
mazewalk_test(patterngen_flush_test SOURCES patterngen_flush_test.cpp)
add_dependencies(patterngen_flush_test patterngen)
