# The terminal display: its keyboard parser and its cells in-process, and
# runs of mazewalk in tmux checked against headless runs.
if(NOT MAZEWALK_HAS_TERMINAL)
  mazewalk_summary(tests "left out: the terminal tests: no terminal display")
  return()
endif()
if(MAZEWALK_HAS_TERMINAL)
  mazewalk_test(terminal_keys_test SOURCES terminal_keys_test.cpp LIBS platform_terminal)
endif()

# mazewalk and the probe in tmux.
if(MAZEWALK_HAS_TERMINAL AND TARGET terminal_capture)
  mazewalk_test(terminal_tmux_test LABELS display SOURCES terminal_tmux_test.cpp terminal_output_tmux_test.cpp
                LIBS platform platform_terminal terminal_capture platform_media_headers)
  target_compile_definitions(terminal_tmux_test PRIVATE
    PLATFORM_PROBE="$<TARGET_FILE:platform_probe>")
  add_dependencies(terminal_tmux_test platform_probe)
  mazewalk_needs(terminal_tmux_test mazewalk patterngen data_set data_tables)
endif()

# The display's output read slowly from a pseudo-terminal, the test and
# the display taking turns.
if(MAZEWALK_HAS_TERMINAL AND TARGET terminal_capture)
  mazewalk_test(terminal_stream_test LABELS display SOURCES terminal_stream_test.cpp
                LIBS platform_terminal terminal_capture ${CMAKE_DL_LIBS})
  target_compile_definitions(terminal_stream_test PRIVATE
    TERMINAL_MODULE="$<TARGET_FILE:mazewalk_terminal>")
  add_dependencies(terminal_stream_test mazewalk_terminal)
endif()

# Ctrl+Z and fg in a shell with job control, in tmux.
if(MAZEWALK_HAS_TERMINAL AND TARGET terminal_capture)
  mazewalk_test(terminal_suspend_test LABELS display SOURCES terminal_suspend_test.cpp
                LIBS platform_terminal terminal_capture)
  target_compile_definitions(terminal_suspend_test PRIVATE PLATFORM_PROBE="$<TARGET_FILE:platform_probe>")
  add_dependencies(terminal_suspend_test platform_probe)
  mazewalk_needs(terminal_suspend_test mazewalk data_set data_tables)
  target_compile_definitions(terminal_suspend_test PRIVATE PLATFORM_PROBE="$<TARGET_FILE:platform_probe>")
  add_dependencies(terminal_suspend_test platform_probe)
endif()

# mazewalk's passes on a terminal without releases.
if(MAZEWALK_HAS_TERMINAL)
  mazewalk_test(terminal_keys_run_test LABELS display SOURCES terminal_keys_run_test.cpp)
  mazewalk_needs(terminal_keys_run_test mazewalk data_set data_tables)
endif()

# The cells in process: fits, frames drawn one after another, escapes.
if(MAZEWALK_HAS_TERMINAL AND TARGET terminal_capture)
  mazewalk_test(terminal_cells_test SOURCES terminal_cells_test.cpp LIBS platform_terminal terminal_capture)
endif()

# mazewalk on a terminal that claims the largest size there is.
if(MAZEWALK_HAS_TERMINAL)
  mazewalk_test(terminal_size_test LABELS display SOURCES terminal_size_test.cpp LIBS platform_terminal)
  mazewalk_needs(terminal_size_test mazewalk data_set data_tables)
endif()

# The pass acting on a key just pressed, shown a frame sooner.
if(MAZEWALK_HAS_TERMINAL AND TARGET terminal_capture)
  mazewalk_test(terminal_new_key_test LABELS display SOURCES terminal_new_key_test.cpp LIBS platform_terminal terminal_capture)
  target_compile_definitions(terminal_new_key_test PRIVATE PLATFORM_PROBE="$<TARGET_FILE:platform_probe>")
  add_dependencies(terminal_new_key_test platform_probe mazewalk_terminal)
endif()
