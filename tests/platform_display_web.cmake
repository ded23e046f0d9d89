# The parts of the web build's stand-in PC that run natively: its key names
# (over the window's scan code table) and its PNG writer.  The page itself is
# tested in a browser by `make test-web` (tests/web/).
if(MAZEWALK_HAS_WINDOW)
  mazewalk_test(web_platform_test
    SOURCES web_platform_test.cpp
            ${CMAKE_SOURCE_DIR}/platform/display/web/web_keys.cpp
            ${CMAKE_SOURCE_DIR}/platform/media/png_stored.cpp
    LIBS platform platform_scancodes)
endif()
