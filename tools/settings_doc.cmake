# settings_doc: the documents that list the machine's settings and the
# keys, made from their tables (platform/run/setting_table.h, key_table.h)
# at every build: the bash completion and the manual pages of mazewalk and
# patterngen, installed from the build folder, and the web page's table of
# keys, which the page's build takes (web/web.cmake).  The README's tables
# are checked against them by a test.
add_executable(settings_doc ${CMAKE_CURRENT_LIST_DIR}/settings_doc.cpp)
target_link_libraries(settings_doc PRIVATE platform_run)
set(MAZEWALK_COMPLETION ${CMAKE_BINARY_DIR}/install/mazewalk.bash)
set(MAZEWALK_MANUAL ${CMAKE_BINARY_DIR}/man/mazewalk.6)
set(PATTERNGEN_MANUAL ${CMAKE_BINARY_DIR}/man/patterngen.1)
set(PAGE_KEYS ${CMAKE_BINARY_DIR}/web/keys.html)
add_custom_command(OUTPUT ${MAZEWALK_COMPLETION} ${MAZEWALK_MANUAL} ${PATTERNGEN_MANUAL} ${PAGE_KEYS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/install ${CMAKE_BINARY_DIR}/man
          ${CMAKE_BINARY_DIR}/web
  COMMAND settings_doc completion > ${MAZEWALK_COMPLETION}
  COMMAND settings_doc page > ${PAGE_KEYS}
  COMMAND settings_doc man ${CMAKE_SOURCE_DIR}/man/mazewalk.6.in > ${MAZEWALK_MANUAL}
  COMMAND settings_doc man ${CMAKE_SOURCE_DIR}/man/patterngen.1.in > ${PATTERNGEN_MANUAL}
  DEPENDS settings_doc ${CMAKE_SOURCE_DIR}/man/mazewalk.6.in ${CMAKE_SOURCE_DIR}/man/patterngen.1.in
  COMMENT "Writing the completion and the manual pages from the tables of settings and keys"
  VERBATIM)
add_custom_target(settings_docs ALL DEPENDS ${MAZEWALK_COMPLETION} ${MAZEWALK_MANUAL} ${PATTERNGEN_MANUAL}
                  ${PAGE_KEYS})
set(MAZEWALK_COMPLETION ${MAZEWALK_COMPLETION} PARENT_SCOPE)
set(MAZEWALK_MANUAL ${MAZEWALK_MANUAL} PARENT_SCOPE)
set(PATTERNGEN_MANUAL ${PATTERNGEN_MANUAL} PARENT_SCOPE)
