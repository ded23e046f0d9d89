# The default data set (tables.dat, palette, backdrop, faces, walls,
# world.map, bitmaps.def), a whole world drawn by mkdata into data/ of the
# build directory; and the data tool itself, built as mkdata for the build
# and the tests and as mazewalk-mkdata for the install (one program, linked
# twice under two names).
add_library(dataset_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/noise.cpp
  ${CMAKE_CURRENT_LIST_DIR}/palette.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/art_util.cpp
  ${CMAKE_CURRENT_LIST_DIR}/art.cpp
  ${CMAKE_CURRENT_LIST_DIR}/art_walls_masonry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/art_walls_fittings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/art_faces.cpp
  ${CMAKE_CURRENT_LIST_DIR}/art_backdrop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/maze.cpp
  ${CMAKE_CURRENT_LIST_DIR}/map_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/map_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trig_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/datafiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/world_write.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bounded_read.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/world_check.cpp)
# Its headers, for mkdata, the tests and the page's maze generator; the
# desktop icon's is mkdata's own, the terminal capture's its library's.
mazewalk_headers(dataset_core_headers EXCEPT icon.h terminal_capture.h)
target_link_libraries(dataset_core PUBLIC dataset_core_headers PRIVATE pcxformat platform_run)

add_library(mkdata_objects OBJECT ${CMAKE_CURRENT_LIST_DIR}/mkdata.cpp ${CMAKE_CURRENT_LIST_DIR}/icon.cpp)
mazewalk_headers(mkdata_private icon.h)
target_link_libraries(mkdata_objects PRIVATE mkdata_private dataset_core platform_run PNG::PNG)
target_compile_definitions(mkdata_objects PRIVATE MAZEWALK_VERSION="${PROJECT_VERSION}")
foreach(tool mkdata mazewalk-mkdata)
  add_executable(${tool} $<TARGET_OBJECTS:mkdata_objects>)
  target_link_libraries(${tool} PRIVATE dataset_core platform_run PNG::PNG)
  set_target_properties(${tool} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endforeach()
install(TARGETS mazewalk-mkdata RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(dataset_walls brick stone planks metal tiles door cobbles marble books grate
                  pipes sandstone hazard banner rock window)
set(dataset_files tables.dat palette.pal backdrop.pcx world.map bitmaps.def)
foreach(i RANGE 4)
  list(APPEND dataset_files face${i}.pcx)
endforeach()
foreach(w ${dataset_walls})
  list(APPEND dataset_files ${w}.pcx)
endforeach()
list(TRANSFORM dataset_files PREPEND ${MAZEWALK_DATA_DIR}/)

# --force: the folder holds the set of the last build.
add_custom_command(
  OUTPUT ${dataset_files}
  COMMAND mkdata --out ${MAZEWALK_DATA_DIR} --force
  DEPENDS mkdata
  COMMENT "Drawing the default data set into ${MAZEWALK_DATA_DIR}"
  VERBATIM)
add_custom_target(data_set ALL DEPENDS ${dataset_files})
# tables.dat alone, as the tests and the page name it: part of the set.
add_custom_target(data_tables)
add_dependencies(data_tables data_set)
install(FILES ${dataset_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/mazewalk/data)

# The desktop icon that the install puts beside the desktop entry, at each
# size of the icon theme's folders: desktop/mazewalk.png (128 pixels, the
# one a plain install has always had) and desktop/mazewalk-N.png for the
# others, each installed into the hicolor theme's folder of its size.
set(MAZEWALK_ICON ${CMAKE_BINARY_DIR}/desktop/mazewalk.png)
set(icon_files "")
foreach(size 48 64 128 256)
  if(size EQUAL 128)
    set(file ${MAZEWALK_ICON})
  else()
    set(file ${CMAKE_BINARY_DIR}/desktop/mazewalk-${size}.png)
  endif()
  add_custom_command(
    OUTPUT ${file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/desktop
    COMMAND mkdata --icon ${file} --size ${size}
    DEPENDS mkdata
    COMMENT "Drawing the desktop icon, ${size} pixels"
    VERBATIM)
  install(FILES ${file} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME mazewalk.png)
  list(APPEND icon_files ${file})
endforeach()
add_custom_target(desktop_icon ALL DEPENDS ${icon_files})
