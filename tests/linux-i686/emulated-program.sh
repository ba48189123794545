#!/usr/bin/env bash
# One program of the 32-bit build on an emulated processor (qemu-i386 -cpu MODEL), or on
# this one (MODEL native), on a real X server: Debian's Xvfb at 640 x 480 x 24, started
# here.
#   emulated-program.sh SCREEN_CHECK MODEL PROGRAM result KERNEL REGION
#       (for a 3DNow! program, a model with 3DNow!) the program's kernel draws; the result
#       box comes up where its own layout puts it, every pixel outside it the reference
#       picture's (the kernel's binary32 model, KERNEL REGION as shell_screen_check names
#       them); Return ends it with exit code 0.
#   emulated-program.sh SCREEN_CHECK MODEL PROGRAM refusal
#       a model without 3DNow!: the refusal box where its layout puts it, the window
#       black around it; Return ends it with exit code 2.
# Skipped (77) without qemu-i386 where a model is named.
set -uo pipefail
check=$1 model=$2 program=$3 which=$4 kernel=${5:-} region=${6:-}
work=$(mktemp -d)
xvfb_pid="" pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
. "$(dirname "$0")/../shell/x11_common.sh"

emulator=(qemu-i386 -cpu "$model")
if [ "$model" = native ]; then
  emulator=()
elif ! command -v qemu-i386 >/dev/null; then
  echo "skipped: qemu-i386 not found; scripts/install-deps.sh emulator installs qemu-user"; exit 77
fi
for tool in Xvfb xwd xdotool fc-match; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh desktop-tests)"
done
box_font || fail "fontconfig has no font for Japanese (fonts-ipafont-gothic)"
start_xvfb 640x480x24
export LANG=C.UTF-8
unset SDL_VIDEODRIVER WAYLAND_DISPLAY

if [ "$which" = result ]; then caption="結果"; else caption="ちょいまち"; fi
name=$(basename "$program")
started=$(date +%s)
"${emulator[@]}" "$program" >"$work/out" 2>"$work/err" &
pid=$!
# The emulated render takes a while: one screenshot every half second, for up to 10 minutes.
found=0
for _ in $(seq 1200); do
  kill -0 "$pid" 2>/dev/null || break
  if xwd -root -silent >"$work/shot.xwd" 2>/dev/null &&
     find_text FFFFFF 000080 "$caption" "$work/shot.xwd" >/dev/null; then
    found=1
    break
  fi
  sleep 0.5
done
[ "$found" = 1 ] || { cat "$work/err"; fail "$name on the $model processor: no box captioned $caption"; }
echo "$name on the $model processor: box after $(($(date +%s) - started)) s"
wait_settled "$work/shot.xwd" || fail "the screen did not settle within 10 s of the box"

# The box's rectangle from its own layout; everything outside it must be the picture.
if [ "$which" = result ]; then
  line=$("$check" result "$work/shot.xwd" "$font_file" "$font_index" "$font_size") ||
    fail "the result line is not in the box: $line"
  rect=$(box_layout "結果" "$line" 640 480) || fail "no layout for the result box"
  read -r bx by bw bh <<<"$rect"
  "$check" "$kernel" "$region" full "$work/shot.xwd" "$bx" "$by" "$bw" "$bh" ||
    fail "the screen outside the box ($rect) differs from the $kernel $region reference picture"
  echo "result box $rect over the $kernel $region picture: \"$line\""
  expected=0
else
  rect=$(box_layout "ちょいまち" "CPUが3DNow!に対応していません。" 640 480) ||
    fail "no layout for the refusal box"
  read -r bx by bw bh <<<"$rect"
  "$check" black whole full "$work/shot.xwd" "$bx" "$by" "$bw" "$bh" >/dev/null ||
    fail "the window outside the refusal box ($rect) is not black"
  find_text 000000 C0C0C0 "CPUが3DNow!に対応していません。" "$work/shot.xwd" >/dev/null ||
    fail "the refusal text is not in the box"
  echo "refusal box $rect on the black window"
  expected=2
fi
dismiss_box return
wait_exit 300 || fail "$name did not end within 30 s of Return"
[ "$code" -eq "$expected" ] || { cat "$work/err"; fail "$name ended with $code, expected $expected"; }
echo "dismissed by Return, exit code $code"
