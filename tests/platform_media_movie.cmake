# Clips of the screen: the GIF encoder in-process, and whole runs of the
# programs decoded by giflib and by Pillow (python3-pil).
find_program(MAZEWALK_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(MAZEWALK_PYTHON3 python3)
mazewalk_test(test_movie SOURCES gif_clip_test.cpp movie_run_test.cpp LIBS platform platform_capture platform_media)
target_compile_definitions(test_movie PRIVATE
  PLATFORM_PROBE="$<TARGET_FILE:platform_probe>"
  PYTHON3="${MAZEWALK_PYTHON3}"
  GIF_FRAMES="${CMAKE_CURRENT_SOURCE_DIR}/gif_frames.py")
# The probe is defined in platform.cmake, read after this file.
add_dependencies(test_movie platform_probe)
mazewalk_needs(test_movie mazewalk patterngen data_set data_tables)
