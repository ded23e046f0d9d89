# What the programs load, and when.
mazewalk_test(modules_test SOURCES modules_test.cpp)
mazewalk_needs(modules_test mazewalk patterngen copybench data_set data_tables)

# PNG modules of another build: one with another interface version, one
# with none, for the loader's refusal of them.
add_library(module_stale MODULE module_stale.cpp)
target_compile_definitions(module_stale PRIVATE "STALE_INTERFACE=(pc::kModuleInterface + 1)")
add_library(module_unversioned MODULE module_stale.cpp)
foreach(stale module_stale module_unversioned)
  target_link_libraries(${stale} PRIVATE platform_media_headers)
  set_target_properties(${stale} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden)
endforeach()
add_dependencies(modules_test module_stale module_unversioned platform_probe)
target_compile_definitions(modules_test PRIVATE
  MODULE_STALE="$<TARGET_FILE:module_stale>" MODULE_UNVERSIONED="$<TARGET_FILE:module_unversioned>"
  PLATFORM_PROBE="$<TARGET_FILE:platform_probe>" MODULES_DIR="${CMAKE_BINARY_DIR}/lib/mazewalk")
mazewalk_needs_root(Modules.AModuleOfAnotherUserIsRefused_NeedsRoot quick)
