#!/usr/bin/env bash
# End to end on a real X server: Xvfb at 640 x 480 x 24, started here, with a font that has
# the Japanese glyphs in its font path.
#   end_to_end.sh SCREEN_CHECK X87_PROGRAM [3DNOW_PROGRAM]
# The x87 program (a detail view) must show part of its picture while it renders, then the
# whole picture under the result box, end with exit code 0 when the box is dismissed with
# a key press, and leave the screen mode as it found it. The 3DNow! program, on a
# processor without 3DNow!, must show the refusal box and end with exit code 2.
# Screenshots are kept in $BENCH_SHOTS (default: a folder beside the test's build dir).
set -uo pipefail
check=$1 x87=$2 amd=${3:-}
shots=${BENCH_SHOTS:-$PWD/end_to_end_shots}
mkdir -p "$shots"
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
. "$(dirname "$0")/x11_common.sh"

for tool in Xvfb xwd xdotool xwininfo xrandr mkfontscale mkfontdir; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh display)"
done

japanese_font_dir "$work/fonts"

exec 5>"$work/displayfd"
Xvfb -displayfd 5 -screen 0 640x480x24 -nolisten tcp -fp "built-ins,$work/fonts" \
  >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/displayfd" ] && break; sleep 0.1; done
[ -s "$work/displayfd" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=":$(head -n 1 "$work/displayfd")"
export LANG=C.UTF-8
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
mode_before=$(xrandr -q | head -n 2)

# Waits up to $2 tenths of a second for the window titled $1.
wait_window() {
  for _ in $(seq "$2"); do find_window "$1" && return 0; sleep 0.1; done
  return 1
}

dismiss() {
  xdotool windowfocus "$1" && xdotool key Return
}

# 1. An x87 program: the picture appears while it renders, and stays under the result box.
# Whether a screenshot lands inside the render depends on the scheduling of three
# processes on a loaded machine, so a run in which none did is repeated, up to three
# times; the result box, the exit code and the screen mode are checked on every run.
name=$(basename "$x87")
for attempt in 1 2 3; do
  "$x87" >"$work/out" 2>"$work/err" &
  pid=$!
  box=""
  shot=0
  rm -f "$work"/during-*.xwd
  # Screenshots every tenth of a second until the box appears; looked at afterwards.
  for _ in $(seq 300); do
    box=$(find_window "結果") && break
    xwd -root -silent >"$work/during-$shot.xwd" 2>/dev/null && shot=$((shot + 1))
    sleep 0.1
  done
  [ -n "$box" ] || { kill "$pid"; cat "$work/err"; fail "no result box from $name"; }
  echo "result box: $box"
  during=()
  for ((i = 0; i < shot; ++i)); do during+=("$work/during-$i.xwd"); done
  [ "$shot" -gt 0 ] || fail "no screenshot was taken while $name rendered"
  if "$check" x87a detail partial "${during[@]}" >"$shots/$name-during.txt"; then
    cat "$shots/$name-during.txt"
    break
  fi
  cat "$shots/$name-during.txt"
  echo "run $attempt: none of $shot screenshots caught the render in progress"
  [ "$attempt" -lt 3 ] || fail "in three runs no screenshot showed the picture being drawn"
  dismiss "${box%% *}"
  wait "$pid" || fail "$name ended with $?, expected 0"
  [ "$(xrandr -q | head -n 2)" = "$mode_before" ] || fail "the screen mode changed"
done
# Keep the last screenshot that shows the picture in progress.
last=$(grep -B0 "still black" "$shots/$name-during.txt" | grep -v " 0 still black" |
  awk -F: '$0 ~ /differ/ {f=$1} END {print f}')
[ -n "$last" ] && cp "$last" "$shots/$name-during.xwd"
sleep 0.3  # let the box draw itself
xwd -root -silent >"$shots/$name-result.xwd"
read -r id bx by bw bh <<<"$box"
"$check" x87a detail full "$shots/$name-result.xwd" "$bx" "$by" "$bw" "$bh" ||
  fail "the screen outside the box differs from the reference picture"
dismiss "$id"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || { cat "$work/err"; fail "$name ended with $code, expected 0"; }
[ ! -s "$work/out" ] || fail "$name wrote to stdout although the box could be shown: $(cat "$work/out")"
[ "$(xrandr -q | head -n 2)" = "$mode_before" ] || fail "the screen mode changed"
echo "$name: exit code 0, screen mode as before"

# 2. A 3DNow! program on this processor: the refusal box, then exit code 2.
if [ -n "$amd" ]; then
  if grep -qw 3dnow /proc/cpuinfo; then
    echo "this processor has 3DNow!: no refusal to see"
  else
    name=$(basename "$amd")
    "$amd" >"$work/out" 2>"$work/err" &
    pid=$!
    wait_window "ちょいまち" 100 || { kill "$pid"; fail "no refusal box from $name"; }
    box=$(find_window "ちょいまち")
    echo "refusal box: $box"
    sleep 0.3
    xwd -root -silent >"$shots/$name-refusal.xwd"
    dismiss "${box%% *}"
    wait "$pid"
    code=$?
    [ "$code" -eq 2 ] || fail "$name ended with $code, expected 2"
    [ "$(xrandr -q | head -n 2)" = "$mode_before" ] || fail "the screen mode changed"
    echo "$name: refusal box, exit code 2"
  fi
fi
echo "end to end: passed"
