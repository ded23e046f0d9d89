# patterngen: the graphics library and the PCX writer in-process, and the
# program itself run end to end (pixels through the screenshot, the file's
# bytes, messages and exit status, and the file opened by common image
# tools).
mazewalk_test(graphics_test SOURCES graphics_test.cpp LIBS platform)

mazewalk_test(patterngen_pcxwrite_test SOURCES patterngen_pcxwrite_test.cpp
              LIBS patterngen_core platform pcxformat)

mazewalk_test(patterngen_run_test SOURCES patterngen_run_test.cpp)
add_dependencies(patterngen_run_test patterngen)
