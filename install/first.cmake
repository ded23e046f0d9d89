# Included by the top-level CMakeLists.txt before any other install rule:
# at install time, notes which of the folders that the install may create
# are missing, and what an earlier install into the same place left in its
# manifest.  install/last.cmake, after every other rule, writes the
# manifest from that and from what was installed.
include(GNUInstallDirs)

set(MAZEWALK_MANIFEST ${CMAKE_INSTALL_DATADIR}/mazewalk/install_manifest.txt)

# Every folder that the rules below or elsewhere install into, and the
# folders above them: a folder missing before the install is one it made.
# A folder deeper than these counts as made by the install when one above
# it was.
set(mazewalk_install_folders "")
foreach(dir ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_LIBDIR}/mazewalk ${CMAKE_INSTALL_LIBEXECDIR}
            ${CMAKE_INSTALL_DATADIR}/mazewalk/data ${CMAKE_INSTALL_MANDIR}/man1
            ${CMAKE_INSTALL_MANDIR}/man6 ${CMAKE_INSTALL_DATADIR}/applications
            ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
            ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps
            ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps
            ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
            ${CMAKE_INSTALL_DATADIR}/metainfo ${CMAKE_INSTALL_DOCDIR} ${CMAKE_INSTALL_DOCDIR}/worlds
            ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  while(NOT dir STREQUAL "" AND NOT dir STREQUAL ".")
    list(APPEND mazewalk_install_folders ${dir})
    get_filename_component(dir ${dir} DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES mazewalk_install_folders)

install(CODE "
set(mazewalk_manifest \"${MAZEWALK_MANIFEST}\")
set(mazewalk_install_folders \"${mazewalk_install_folders}\")
")
install(CODE [[
set(mazewalk_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(mazewalk_missing_folders "")
if(NOT IS_DIRECTORY "${mazewalk_root}")
  list(APPEND mazewalk_missing_folders ".")
endif()
foreach(dir ${mazewalk_install_folders})
  if(NOT IS_DIRECTORY "${mazewalk_root}/${dir}")
    list(APPEND mazewalk_missing_folders "${dir}")
  endif()
endforeach()
set(mazewalk_earlier_entries "")
if(EXISTS "${mazewalk_root}/${mazewalk_manifest}")
  file(STRINGS "${mazewalk_root}/${mazewalk_manifest}" mazewalk_earlier_entries REGEX "^[^#]")
endif()
]])
