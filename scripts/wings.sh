#!/usr/bin/env bash
# wings.sh [TREE]: holds platform/ to the one-way rule of its wings (see
# platform/CMakeLists.txt).  Prints, for each wing, the platform headers and
# the outside libraries its files include, then every include that breaks
# the rule; exit status 1 when there is one.  The build holds the same rule
# for the platform's headers, as each wing's library exports only its own
# (cmake/headers.cmake): an include against it does not compile.  This scan
# says the rule in one place, and holds the outside libraries' headers too,
# which Debian puts on every compiler's own search path (SDL2/, png.h,
# gif_lib.h, termkey.h), where no link list can hide them.
#
#   platform/ (the PC)   any wing
#   platform/capture/    capture/, media/, run/; capture/private/ only its own
#   platform/display/    display/, media/, run/; a display not another's
#                        folder, but the page shares the window's scan codes
#   platform/media/      media/, run/
#   platform/run/        run/
#   platform/private/    only platform/'s own files
#   the programs         the PC's headers and run/; no display, media,
#                        capture or private header, and not the tests'
#                        hooks (platform/testing.h)
#   SDL2 only in display/window/ (the page: its own SDL_scancode.h),
#   libtermkey and zlib only in display/terminal/ (Chafa nowhere: it is the
#   peer of a benchmark), Emscripten only in display/web/ and web/, giflib
#   and libpng only in media/.
set -u
tree=${1:-$(dirname "$0")/..}
cd "$tree" || exit 2

wing_of() {
  case $1 in
    platform/display/window/*) echo display/window ;;
    platform/display/terminal/*) echo display/terminal ;;
    platform/display/web/*) echo display/web ;;
    platform/display/*) echo display ;;
    platform/capture/private/*) echo capture/private ;;
    platform/capture/*) echo capture ;;
    platform/media/*) echo media ;;
    platform/run/*) echo run ;;
    platform/private/*) echo private ;;
    platform/*) echo pc ;;
    web/*) echo web ;;
    mazewalk/* | patterngen/* | copybench/* | pcxformat/*) echo program ;;
    *) echo other ;;
  esac
}

# May a file of wing $1 include the platform header $2?
allowed() {
  local wing=$1 header=$2 target
  target=$(wing_of "$header")
  case $wing:$target in
    pc:capture/private) return 1 ;;
    pc:*) return 0 ;;
    web:*) return 0 ;;
    private:*) [ "$target" != private ] && [ "$target" != capture/private ] ;;
    capture:capture | capture:capture/private | capture:media | capture:run) return 0 ;;
    capture/private:capture | capture/private:media | capture/private:run) return 0 ;;
    display/web:display/window) [ "$header" = platform/display/window/window_scancodes.h ] ;;
    display*:display) return 0 ;;
    display/*:display/*) [ "$wing" = "$target" ] ;;
    display*:media | display*:run) return 0 ;;
    media:media | media:run) return 0 ;;
    run:run) return 0 ;;
    program:pc) [ "$header" != platform/testing.h ] ;;
    program:run) return 0 ;;
    *) return 1 ;;
  esac
}

# May a file of wing $1 include the outside library header $2?
library_allowed() {
  local wing=$1 header=$2
  case $header in
    SDL2/SDL_scancode.h) [ "$wing" = display/window ] || [ "$wing" = display/web ] ;;
    SDL2/*) [ "$wing" = display/window ] ;;
    termkey.h | zlib.h) [ "$wing" = display/terminal ] ;;
    chafa.h) return 1 ;;
    emscripten.h | emscripten/*) [ "$wing" = display/web ] || [ "$wing" = web ] ;;
    gif_lib.h | png.h) [ "$wing" = media ] ;;
    *) return 0 ;;
  esac
}

is_library() {
  case $1 in
    SDL2/* | chafa.h | termkey.h | zlib.h | emscripten.h | emscripten/* | gif_lib.h | png.h) return 0 ;;
    *) return 1 ;;
  esac
}

broken=0
declare -A uses
while IFS= read -r file; do
  wing=$(wing_of "$file")
  [ "$wing" = other ] && continue
  while IFS= read -r line; do
    if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"(platform/[^\"]+)\" ]]; then
      header=${BASH_REMATCH[1]}
      [ "$wing" = private ] || [ "$wing" = program ] || [ "$wing" = web ] ||
        uses[$wing]+=" $(wing_of "$header")"
      if ! allowed "$wing" "$header"; then
        echo "broken: $file ($wing) includes $header"
        broken=1
      fi
    elif [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
      header=${BASH_REMATCH[1]}
      if is_library "$header"; then
        uses[$wing]+=" <$header>"
        if ! library_allowed "$wing" "$header"; then
          echo "broken: $file ($wing) includes <$header>"
          broken=1
        fi
      fi
    fi
  done < "$file"
done < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h')

for wing in pc capture display display/window display/terminal display/web media run; do
  list=$(tr ' ' '\n' <<<"${uses[$wing]:-}" | sed '/^$/d' | sort -u | tr '\n' ' ')
  printf '%-18s includes: %s\n' "$wing" "${list:-nothing of the platform}"
done
[ "$broken" = 0 ] && echo "wings: every include runs one way"
exit "$broken"
