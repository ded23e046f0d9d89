# What `cmake --install` (and `make install`) puts under the prefix:
#
#   bin/mazewalk                     a link to the viewer
#   libexec/mazewalk                 the viewer itself
#   bin/patterngen, bin/copybench
#   bin/mazewalk-mkdata              the data tool (its install rule is in tools/)
#   share/mazewalk/data/             the default data set
#   share/man/man6/mazewalk.6, share/man/man1/patterngen.1 (made from the
#     tables of settings and keys, tools/), copybench.1, mazewalk-mkdata.1
#   share/applications/mazewalk.desktop, its icons in share/icons/hicolor/
#     (48, 64, 128 and 256 pixels, installed by the rules in tools/)
#   share/metainfo/org.mazewalk.mazewalk.metainfo.xml, what software centres
#     show (its screenshots where MAZEWALK_DOCS_URL says where docs/ is served)
#   share/bash-completion/completions/mazewalk   (made from the table of
#     settings by tools/settings_doc), and mazewalk-mkdata
#   share/doc/mazewalk/              README.md, LICENSE, and the guide to
#     making a world, worlds.md (with its picture in worlds/)
#   share/mazewalk/install_manifest.txt
#
# The data set's files are installed by the rules beside the tools that
# write them (tools/).  Any other install() rule of the project is picked
# up as it is, into the manifest too (install/last.cmake).
include(GNUInstallDirs)

install(TARGETS patterngen copybench RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS mazewalk RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR})

# The command is a relative link to the viewer: the viewer finds its modules
# and its default maze from its own folder (platform/run/world.h), so that
# the installed tree may be moved (or staged under DESTDIR), and a link, unlike a
# shell script, starts nothing that could speak first (a shell in a
# removed folder does).
file(RELATIVE_PATH LAUNCHER_TO_PROGRAM /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBEXECDIR}/mazewalk)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install)
file(REMOVE ${CMAKE_BINARY_DIR}/install/mazewalk)
file(CREATE_LINK ${LAUNCHER_TO_PROGRAM} ${CMAKE_BINARY_DIR}/install/mazewalk SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/install/mazewalk DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${MAZEWALK_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PATTERNGEN_MANUAL} ${CMAKE_SOURCE_DIR}/man/copybench.1
        ${CMAKE_SOURCE_DIR}/man/mazewalk-mkdata.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/mazewalk.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
set(MAZEWALK_DOCS_URL "" CACHE STRING
    "The address of this repository's docs/ folder on the web: the AppStream screenshots (empty: none)")
include(${CMAKE_CURRENT_LIST_DIR}/metainfo.cmake)
mazewalk_metainfo("${MAZEWALK_DOCS_URL}" ${CMAKE_BINARY_DIR}/install/org.mazewalk.mazewalk.metainfo.xml)
install(FILES ${CMAKE_BINARY_DIR}/install/org.mazewalk.mazewalk.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# bash-completion loads a command's completion from here when it is first
# completed.
install(FILES ${MAZEWALK_COMPLETION}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME mazewalk)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/mazewalk-mkdata.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME mazewalk-mkdata)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/docs/worlds.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/worlds/mywall-view.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/worlds)

# cmake --build BUILD --target uninstall: what the manifest in the prefix
# lists (DESTDIR honoured, as by the install).
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DPREFIX=${CMAKE_INSTALL_PREFIX} -P ${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake
  COMMENT "Removing what the install put under ${CMAKE_INSTALL_PREFIX}"
  VERBATIM)
