# The parts of the web build's stand-in PC that run natively: its key names
# (over the window's scan code table) and its PNG writer.  The page itself is
# tested in a browser by `make test-web` (tests/web/).
if(TARGET platform_web_keys)
  mazewalk_test(web_platform_test LABELS quick page SOURCES web_platform_test.cpp LIBS platform_web_keys platform_media)
else()
  mazewalk_summary(tests "left out: the page's keys: no scan code table without SDL2")
endif()
