# mktables: tables.dat alone (tools/trig_tables.h), the file every world
# of the data tool holds; the build's own comes with the data set.
add_executable(mktables ${CMAKE_CURRENT_LIST_DIR}/mktables.cpp)
target_link_libraries(mktables PRIVATE dataset_core)
target_compile_definitions(mktables PRIVATE MAZEWALK_VERSION="${PROJECT_VERSION}")
