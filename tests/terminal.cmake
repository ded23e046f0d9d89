# The terminal display: its keyboard parser and its cells in-process, and
# runs of mazewalk in tmux checked against headless runs.
if(MAZEWALK_HAS_TERMINAL)
  mazewalk_test(terminal_keys_test SOURCES terminal_keys_test.cpp LIBS platform)
endif()
