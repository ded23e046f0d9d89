# The AppStream metadata (install/org.mazewalk.mazewalk.metainfo.xml.in)
# with its screenshots: mazewalk_metainfo(URL OUT) writes the file OUT, its
# screenshots the README's pictures of the viewer in docs/ as served at URL
# (this repository's docs/ folder on the web, its address ending in docs/
# or docs), each with its size read from the picture itself; with URL empty
# there are none, as software centres take only pictures on the web.  Only
# an http or https address is taken.  Run alone (tests/install_test.cpp):
#   cmake -DURL=... -DOUT=FILE -P install/metainfo.cmake
set(MAZEWALK_METAINFO_DIR ${CMAKE_CURRENT_LIST_DIR})
get_filename_component(MAZEWALK_DOCS_DIR ${CMAKE_CURRENT_LIST_DIR}/../docs ABSOLUTE)

# The width and height of a PNG picture, from its header.
function(mazewalk_png_size file width height)
  file(READ ${file} header LIMIT 24 HEX)
  if(NOT header MATCHES "^89504e470d0a1a0a0000000d49484452")
    message(FATAL_ERROR "${file}: not a PNG picture")
  endif()
  string(SUBSTRING "${header}" 32 8 w)
  string(SUBSTRING "${header}" 40 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  set(${width} ${w} PARENT_SCOPE)
  set(${height} ${h} PARENT_SCOPE)
endfunction()

function(mazewalk_metainfo url out)
  set(MAZEWALK_SCREENSHOTS "")
  if(NOT url STREQUAL "")
    if(NOT url MATCHES "^https?://[^ \t\r\n<>\"&]+$")
      message(FATAL_ERROR "MAZEWALK_DOCS_URL=${url}: expected an http:// or https:// address without spaces")
    endif()
    string(REGEX REPLACE "/+$" "" url "${url}")
    set(shots "  <screenshots>\n")
    foreach(shot "window.png|default|The default maze in a window"
                 "terminal.png|extra|The same walk in a terminal, drawn with block symbols"
                 "web-desktop.png|extra|The viewer in its web page")
      string(REPLACE "|" ";" shot "${shot}")
      list(GET shot 0 name)
      list(GET shot 1 type)
      list(GET shot 2 caption)
      mazewalk_png_size(${MAZEWALK_DOCS_DIR}/${name} w h)
      string(APPEND shots "    <screenshot type=\"${type}\">\n"
                          "      <caption>${caption}</caption>\n"
                          "      <image type=\"source\" width=\"${w}\" height=\"${h}\">${url}/${name}</image>\n"
                          "    </screenshot>\n")
    endforeach()
    string(APPEND shots "  </screenshots>\n")
    set(MAZEWALK_SCREENSHOTS "${shots}")
  endif()
  configure_file(${MAZEWALK_METAINFO_DIR}/org.mazewalk.mazewalk.metainfo.xml.in ${out} @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  mazewalk_metainfo("${URL}" "${OUT}")
endif()
