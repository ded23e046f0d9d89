# The Debian package (debian/, scripts/deb.sh): built once into a scratch
# folder, checked, extracted, and its mazewalk run.  The build compiles the
# programs again on two cores: a longer limit than the other tests' 300 s,
# and counted as two of ctest's jobs.  The package is built the same way
# whatever this build's flags, so a sanitizer build leaves the test out
# rather than build the same package a second time.
if(MAZEWALK_SANITIZE)
  mazewalk_summary(tests "left out: the package test: a sanitizer build")
  return()
endif()
add_executable(deb_test deb_test.cpp)
target_link_libraries(deb_test PRIVATE test_support GTest::gtest GTest::gtest_main)
target_compile_definitions(deb_test PRIVATE
  MAZEWALK_BIN_DIR="${MAZEWALK_BIN_DIR}" MAZEWALK_DATA_DIR="${MAZEWALK_DATA_DIR}"
  MAZEWALK_SOURCE_DIR="${CMAKE_SOURCE_DIR}" MAZEWALK_BUILD_DIR="${CMAKE_BINARY_DIR}"
  MAZEWALK_VERSION="${PROJECT_VERSION}")
add_dependencies(deb_test mazewalk data_set data_tables desktop_icon)
gtest_discover_tests(deb_test WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                     DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 1500 PROCESSORS 2 LABELS package)
# The test skips when run without Debian's package tools; the summary says
# so now.
foreach(tool dpkg-buildpackage dh lintian desktop-file-validate appstreamcli dpkg-deb)
  string(MAKE_C_IDENTIFIER "MAZEWALK_TOOL_${tool}" variable)
  find_program(${variable} ${tool} NO_DEFAULT_PATH PATHS ENV PATH)
  if(NOT ${variable})
    mazewalk_summary(tests "skips when run: the package test: ${tool} not found (scripts/bootstrap.sh deb)")
    break()
  endif()
endforeach()
