# capture_png: a terminal capture (tmux capture-pane -p -e) drawn as a PNG;
# its reader is shared with the terminal tests.
add_library(terminal_capture STATIC ${CMAKE_CURRENT_LIST_DIR}/terminal_capture.cpp)
mazewalk_headers(terminal_capture_headers terminal_capture.h)
target_link_libraries(terminal_capture PUBLIC terminal_capture_headers)
add_executable(capture_png ${CMAKE_CURRENT_LIST_DIR}/capture_png.cpp)
target_link_libraries(capture_png PRIVATE terminal_capture PNG::PNG)
