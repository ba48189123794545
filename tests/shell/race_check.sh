#!/usr/bin/env bash
# A full run of a program built with ThreadSanitizer, on Xvfb at 640 x 480 x 24 with no
# window manager: the render with the presenting thread, the result box, Return. It must
# end with exit code 0 and ThreadSanitizer must report nothing. The one race kept on
# purpose, the presenting thread's copy of the surface while the sweep writes it, is
# passed over inside that function (CopyPictureInProgress, platform/sdl/sdl_ddraw.cpp);
# no suppression file is used.
#   race_check.sh SCREEN_CHECK TSAN_PROGRAM
set -uo pipefail
check=$1 program=$2
work=$(mktemp -d)
xvfb_pid="" pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
. "$(dirname "$0")/x11_common.sh"

for tool in Xvfb xwd xdotool fc-match; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh desktop-tests)"
done
box_font || fail "fontconfig has no font for Japanese (fonts-ipafont-gothic)"
start_xvfb 640x480x24
export LANG=C.UTF-8
unset SDL_VIDEODRIVER WAYLAND_DISPLAY

TSAN_OPTIONS="halt_on_error=0 exitcode=66" \
  "$program" >"$work/out" 2>"$work/err" &
pid=$!
wait_box "結果" 1200 "$work/shot" >/dev/null || { cat "$work/err"; fail "no result box"; }
xdotool key Return
wait_exit 300 || fail "the program did not end within 30 s of Return"
if grep -q "WARNING: ThreadSanitizer" "$work/err" || [ "$code" -ne 0 ]; then
  cat "$work/err"
  fail "exit code $code; ThreadSanitizer's reports above"
fi
echo "race check: passed"
