# Included by the top-level CMakeLists.txt after every other install rule:
# writes the install manifest, the list of every file the install wrote and
# every folder it made (relative to the prefix, folders with a trailing
# slash), into the prefix itself, where install/uninstall.cmake reads it.
# Whatever any CMakeLists.txt of the project installs (an install(TARGETS)
# of a module in platform/, say) is in CMake's own list of installed files,
# and so in the manifest, without a change here.  An install over an
# earlier one keeps the earlier entries.
install(CODE [[
set(entries ${mazewalk_earlier_entries})
# CMake lists the installed files under the prefix, without DESTDIR.
foreach(file ${CMAKE_INSTALL_MANIFEST_FILES} "${CMAKE_INSTALL_PREFIX}/${mazewalk_manifest}")
  file(RELATIVE_PATH rel "${CMAKE_INSTALL_PREFIX}" "${file}")
  if(rel MATCHES "^[.][.]/|^/")
    message(FATAL_ERROR "install: ${file} lies outside ${CMAKE_INSTALL_PREFIX}")
  endif()
  list(APPEND entries "${rel}")
  # The folders above it, deepest first.
  get_filename_component(dir "${rel}" DIRECTORY)
  set(chain "")
  while(NOT dir STREQUAL "")
    list(APPEND chain "${dir}")
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
  # A folder is made by the install when it or one above it was missing:
  # walk down from the top, the first missing one and all below it.
  list(REVERSE chain)
  set(below_missing FALSE)
  list(FIND mazewalk_missing_folders "." at)
  if(NOT at EQUAL -1)
    set(below_missing TRUE)
  endif()
  foreach(dir ${chain})
    list(FIND mazewalk_missing_folders "${dir}" at)
    if(NOT at EQUAL -1)
      set(below_missing TRUE)
    endif()
    if(below_missing)
      list(APPEND entries "${dir}/")
    endif()
  endforeach()
endforeach()
if(mazewalk_missing_folders MATCHES "(^|;)\\.(;|$)")
  list(APPEND entries "./")
endif()
list(REMOVE_DUPLICATES entries)
list(SORT entries)
string(REPLACE ";" "\n" text "${entries}")
file(WRITE "${mazewalk_root}/${mazewalk_manifest}"
     "# What the install of mazewalk put here, relative to this prefix:\n"
     "# files, and folders (with a slash) that it made.  `make uninstall`\n"
     "# removes exactly these.\n${text}\n")
message(STATUS "Manifest: ${mazewalk_root}/${mazewalk_manifest}")
]])
