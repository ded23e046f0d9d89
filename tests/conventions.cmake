# --help and --version of every program and tool, and what other argument
# lists still do.
mazewalk_test(conventions_test SOURCES conventions_test.cpp)
target_compile_definitions(conventions_test PRIVATE
  MKDATA_PATH="$<TARGET_FILE:mkdata>" MKTABLES_PATH="$<TARGET_FILE:mktables>"
  MAZEWALK_VERSION="${PROJECT_VERSION}")
add_dependencies(conventions_test mazewalk patterngen copybench mkdata mktables)

# platform/'s wings include one way only (scripts/wings.sh says the rule).
add_test(NAME Conventions.PlatformIncludesRunOneWay
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/wings.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(Conventions.PlatformIncludesRunOneWay PROPERTIES LABELS slow)
