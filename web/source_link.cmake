# The page's link to its source: mazewalk_web_source_link(URL OUT) sets OUT
# to the HTML of the link (a space, then the anchor), or to nothing when URL
# is empty.  Only an http or https address is taken, written with its HTML
# special characters escaped.  Run alone (tests/web_source_link.cmake):
#   cmake -DURL=... -P web/source_link.cmake   prints the HTML, or fails.
function(mazewalk_web_source_link url out)
  if(url STREQUAL "")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  if(NOT url MATCHES "^https?://[^ \t\r\n]+$")
    message(FATAL_ERROR "MAZEWALK_WEB_SOURCE_URL=${url}: expected an http:// or https:// address without spaces")
  endif()
  string(REPLACE "&" "&amp;" html "${url}")
  string(REPLACE "\"" "&quot;" html "${html}")
  string(REPLACE "<" "&lt;" html "${html}")
  string(REPLACE ">" "&gt;" html "${html}")
  set(${out} " <a id=\"source\" href=\"${html}\">The source.</a>" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  mazewalk_web_source_link("${URL}" link)
  message("${link}")
endif()
