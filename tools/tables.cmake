# tables.dat: the stored trigonometric tables, written by mktables.
add_executable(mktables ${CMAKE_CURRENT_LIST_DIR}/mktables.cpp)
target_compile_definitions(mktables PRIVATE MAZEWALK_VERSION="${PROJECT_VERSION}")

add_custom_command(
  OUTPUT ${MAZEWALK_DATA_DIR}/tables.dat
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MAZEWALK_DATA_DIR}
  COMMAND mktables ${MAZEWALK_DATA_DIR}/tables.dat
  DEPENDS mktables
  COMMENT "Writing tables.dat"
  VERBATIM)
add_custom_target(data_tables ALL DEPENDS ${MAZEWALK_DATA_DIR}/tables.dat)
install(FILES ${MAZEWALK_DATA_DIR}/tables.dat DESTINATION ${CMAKE_INSTALL_DATADIR}/mazewalk/data)
