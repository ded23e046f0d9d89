# The install into a scratch prefix and its uninstall, with the installed
# programs run there.
mazewalk_test(install_test SOURCES install_test.cpp)
target_compile_definitions(install_test PRIVATE
  CMAKE_COMMAND="${CMAKE_COMMAND}" MAZEWALK_BUILD_DIR="${CMAKE_BINARY_DIR}"
  MAZEWALK_VERSION="${PROJECT_VERSION}")
add_dependencies(install_test mazewalk patterngen copybench mazewalk-mkdata data_set data_tables desktop_icon)

# The bootstrap's two parts, with stand-ins for the package tools.
mazewalk_test(bootstrap_test SOURCES bootstrap_test.cpp)

# The desktop icon the data tool draws.
mazewalk_test(icon_test SOURCES icon_test.cpp)
target_compile_definitions(icon_test PRIVATE
  MKDATA_PATH="$<TARGET_FILE:mkdata>" MAZEWALK_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(icon_test mkdata desktop_icon data_set)
