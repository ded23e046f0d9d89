#!/bin/sh
# Links a program of the page (the command follows) and checks that its
# frame boundary can still give control back to the browser.
#
# The page's build instruments for Asyncify only the functions on a chain
# of direct calls from main to the page display's Frame: indirect calls are
# left out (ASYNCIFY_IGNORE_INDIRECT), which keeps the module a third
# smaller and its start quicker, and the whole-program build makes the
# machine's call to its one display a direct one.  A new indirect call on
# that chain would make the page hang or misbehave at its first frame, with
# nothing said; so the link asks Asyncify what it instrumented and fails
# unless main is among them.
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
"$@" -sASYNCIFY_ADVISE=1 >"$log" 2>&1
status=$?
grep -v '^\[asyncify\]' "$log" >&2
[ "$status" -eq 0 ] || exit "$status"
if ! grep -q '^\[asyncify\] main can change the state' "$log"; then
  # No output left behind for the next build to take as up to date.
  out= prev=
  for arg in "$@"; do
    [ "$prev" = -o ] && out=$arg
    prev=$arg
  done
  [ -n "$out" ] && rm -f "$out" "${out%.js}.wasm" "${out%.js}.data"
  echo "web link: main does not reach the page display's Frame through direct calls only;" \
       "the page could not give control back to the browser at a frame boundary" >&2
  exit 1
fi
