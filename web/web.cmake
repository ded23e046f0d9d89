# The web page (make web), built with Emscripten: mazewalk and patterngen as
# WebAssembly modules behind the page's display, and the page itself, all in
# site/ of the build directory, which holds only what a web host serves (the
# build's own files stay beside it).  The default data set and the desktop
# icon are drawn by a native build's tools (the programs here cannot run at
# build time): the data set is packed into mazewalk.data, the icon is the
# page's, and so is the table of keys; MAZEWALK_WEB_DATA, MAZEWALK_WEB_ICONS
# and MAZEWALK_WEB_KEYS name them.
set(MAZEWALK_WEB_DATA "" CACHE PATH "The default data set to pack into the page (a native build's data/)")
if(NOT EXISTS "${MAZEWALK_WEB_DATA}/tables.dat" OR NOT EXISTS "${MAZEWALK_WEB_DATA}/world.map")
  message(FATAL_ERROR "MAZEWALK_WEB_DATA=${MAZEWALK_WEB_DATA}: not a data set (no tables.dat or world.map); `make web` draws one first")
endif()
# The page's table of keys, from the one table of keys (the native build's
# settings_doc writes it): taken again whenever it changes.
set(MAZEWALK_WEB_KEYS "" CACHE FILEPATH "The page's table of keys (a native build's web/keys.html)")
if(NOT EXISTS "${MAZEWALK_WEB_KEYS}")
  message(FATAL_ERROR "MAZEWALK_WEB_KEYS=${MAZEWALK_WEB_KEYS}: no table of keys there; `make web` writes one first")
endif()
file(READ "${MAZEWALK_WEB_KEYS}" MAZEWALK_WEB_KEYS_HTML)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${MAZEWALK_WEB_KEYS}")
set(MAZEWALK_WEB_ICONS "" CACHE PATH "The desktop icon's pictures (a native build's desktop/)")
set(web_icons "")
foreach(size 48 64 128 256)
  set(picture "${MAZEWALK_WEB_ICONS}/mazewalk-${size}.png")
  if(size EQUAL 128)
    set(picture "${MAZEWALK_WEB_ICONS}/mazewalk.png")
  endif()
  if(NOT EXISTS "${picture}")
    message(FATAL_ERROR "MAZEWALK_WEB_ICONS=${MAZEWALK_WEB_ICONS}: no desktop icon of ${size} pixels there; `make web` draws them first")
  endif()
  list(APPEND web_icons "${picture}|icon-${size}.png")
endforeach()

set(MAZEWALK_BIN_DIR ${CMAKE_BINARY_DIR}/site)

function(mazewalk_program name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${MAZEWALK_BIN_DIR} SUFFIX .js)
endfunction()

# Block copies and fills as the engine's own instructions (memory.copy,
# memory.fill), not a loop of loads and stores: a frame copies its view and
# clears its ceiling and floor.  Every browser of the last few years has them.
# And one whole-program build (link-time optimisation, classes hidden from
# outside the module): the page display being the only display here, the
# machine's virtual call to it becomes a direct one, which Asyncify's
# analysis follows (see web/link_check.sh).
add_compile_options(-mbulk-memory -flto -fvisibility=hidden
  $<$<COMPILE_LANGUAGE:CXX>:-fwhole-program-vtables>)
add_link_options(-mbulk-memory -flto -fwhole-program-vtables)

# giflib for the clips (MAZEWALK_MOVIE): Debian's source package, fetched
# and unpacked by scripts/web_giflib.sh (`make web` runs it), its encoder
# built here as a small static library that stands for the native GIF::GIF.
set(MAZEWALK_WEB_GIFLIB "" CACHE PATH "giflib's unpacked source (scripts/web_giflib.sh); none: no clips")
if(MAZEWALK_WEB_GIFLIB)
  if(NOT EXISTS "${MAZEWALK_WEB_GIFLIB}/egif_lib.c" OR NOT EXISTS "${MAZEWALK_WEB_GIFLIB}/gif_lib.h")
    message(FATAL_ERROR "MAZEWALK_WEB_GIFLIB=${MAZEWALK_WEB_GIFLIB}: no giflib source there")
  endif()
  enable_language(C)
  add_library(web_giflib STATIC)
  target_sources(web_giflib PRIVATE ${MAZEWALK_WEB_GIFLIB}/egif_lib.c ${MAZEWALK_WEB_GIFLIB}/gif_err.c
    ${MAZEWALK_WEB_GIFLIB}/gif_hash.c ${MAZEWALK_WEB_GIFLIB}/gifalloc.c
    ${MAZEWALK_WEB_GIFLIB}/openbsd-reallocarray.c)
  target_include_directories(web_giflib SYSTEM PUBLIC ${MAZEWALK_WEB_GIFLIB})
  # Not our code: built as it comes, without our warnings.
  set_target_properties(web_giflib PROPERTIES C_STANDARD 99 COMPILE_OPTIONS "-w")
  add_library(GIF::GIF ALIAS web_giflib)
endif()

foreach(dir platform pcxformat mazewalk patterngen)
  add_subdirectory(${dir})
endforeach()

# Both programs: a module that the page makes (and makes again for another
# run), control given back to the browser at frame boundaries (Asyncify,
# only along direct calls: checked at the link by web/link_check.sh), the
# at-exit work of the machine done when main returns.
set(web_link_options
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 "-sASYNCIFY_IMPORTS=[web_yield]" -sASYNCIFY_IGNORE_INDIRECT=1
  -sMODULARIZE=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  -sFORCE_FILESYSTEM=1 "-sEXPORTED_RUNTIME_METHODS=[FS,ENV]")
target_link_options(mazewalk PRIVATE ${web_link_options} -sEXPORT_NAME=createMazewalk
  "SHELL:--preload-file \"${MAZEWALK_WEB_DATA}@/\"")
target_link_options(patterngen PRIVATE ${web_link_options} -sEXPORT_NAME=createPatterngen)
set_target_properties(mazewalk patterngen PROPERTIES
  CXX_LINKER_LAUNCHER ${CMAKE_CURRENT_LIST_DIR}/link_check.sh)
file(GLOB web_data_files CONFIGURE_DEPENDS ${MAZEWALK_WEB_DATA}/*)
set_property(TARGET mazewalk APPEND PROPERTY LINK_DEPENDS ${web_data_files})

# The data tool's maze code (the files mkdata builds it from): the
# generator for ?seed=, the map's reading and rules for ?map= and the world
# editor, and the viewer's run-length code for the editor's pictures; a
# module of its own, fetched only when a page asks for one of these, so
# that the programs' module holds the programs alone.
add_executable(mazegen ${CMAKE_CURRENT_LIST_DIR}/mazegen.cpp
  ${CMAKE_SOURCE_DIR}/tools/maze.cpp ${CMAKE_SOURCE_DIR}/tools/map_rules.cpp
  ${CMAKE_SOURCE_DIR}/tools/map_text.cpp ${CMAKE_SOURCE_DIR}/tools/noise.cpp)
mazewalk_headers(mazegen_headers tools/maze.h tools/art.h tools/noise.h tools/picture.h tools/palette.h)
target_link_libraries(mazegen PRIVATE mazegen_headers platform_run pcxformat)
set_target_properties(mazegen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${MAZEWALK_BIN_DIR} SUFFIX .js)
target_link_options(mazegen PRIVATE -sMODULARIZE=1 -sEXPORT_NAME=createMazegen -sENVIRONMENT=web
  -sFILESYSTEM=0 -sALLOW_MEMORY_GROWTH=1 "-sEXPORTED_RUNTIME_METHODS=[UTF8ToString]")

# The page, with a link to the source where MAZEWALK_WEB_SOURCE_URL gives
# its address (none: no link).
set(MAZEWALK_WEB_SOURCE_URL "" CACHE STRING "The address of the source that the page links to (empty: no link)")
include(${CMAKE_CURRENT_LIST_DIR}/source_link.cmake)
mazewalk_web_source_link("${MAZEWALK_WEB_SOURCE_URL}" MAZEWALK_WEB_SOURCE_LINK)
configure_file(${CMAKE_CURRENT_LIST_DIR}/index.html ${MAZEWALK_BIN_DIR}/index.html @ONLY)
foreach(file page.js picture.js address.js share.js gamepad.js touch_keys.js fullscreen.js seed.js loader.js page.css
             world_link.js editor.js editor_grid.js editor.css manifest.webmanifest)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${file} ${MAZEWALK_BIN_DIR}/${file} COPYONLY)
endforeach()
# The icon: the desktop icon, copied again whenever the native build draws
# it anew.
set(web_icon_files "")
foreach(icon ${web_icons})
  string(REPLACE "|" ";" icon "${icon}")
  list(GET icon 0 from)
  list(GET icon 1 to)
  add_custom_command(OUTPUT ${MAZEWALK_BIN_DIR}/${to}
    COMMAND ${CMAKE_COMMAND} -E copy ${from} ${MAZEWALK_BIN_DIR}/${to}
    DEPENDS ${from} VERBATIM)
  list(APPEND web_icon_files ${MAZEWALK_BIN_DIR}/${to})
endforeach()
add_custom_target(web_icons ALL DEPENDS ${web_icon_files})
