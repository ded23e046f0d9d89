# The stand-in PC of the web build (included by platform/CMakeLists.txt when
# building with Emscripten): PNG files without libpng, and the page as the
# display (no terminal), its keys through the window's scan code table.
get_target_property(web_platform_sources platform SOURCES)
list(REMOVE_ITEM web_platform_sources png.cpp)
set_target_properties(platform PROPERTIES SOURCES "${web_platform_sources}")
target_sources(platform PRIVATE png_stored.cpp png_web.cpp web_backend.cpp web_keys.cpp
                                window_scancodes.cpp terminal_none.cpp)
target_include_directories(platform PRIVATE ${CMAKE_SOURCE_DIR}/web/include)
set(MAZEWALK_HAS_WINDOW OFF PARENT_SCOPE)
