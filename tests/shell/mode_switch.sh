#!/usr/bin/env bash
# The display mode switch on an X server that offers several modes: Xorg with the dummy
# video driver, started here with a 1024 x 768 desktop that also offers 640 x 480.
#   mode_switch.sh SCREEN_CHECK X87_WHOLE_PROGRAM
# 1. The program (an x87 view of the whole set) must put the screen into 640 x 480 for its
#    run, show the whole picture one to one around the result box it draws over it, end
#    with exit code 0 when the box is dismissed with a key press, and give the desktop its
#    1024 x 768 back. The box is drawn at 640 x 480: its caption is the text SDL_ttf draws
#    at 16 pixels, pixel for pixel.
# 2. Terminated (SIGTERM, which the program takes as a close request) after the switch
#    and before its render, it must not render, end with exit code 0 and give 1024 x 768
#    back too. gdb holds the program at the screen's clear, right after the switch, and
#    delivers the signal there; a breakpoint on the render tells whether it ran.
# Exit code 77 (skipped) only when the X server cannot be started on this machine.
set -uo pipefail
check=$1 program=$2
work=$(mktemp -d)
xorg_pid="" pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  if [ -n "$xorg_pid" ] && kill -TERM "$xorg_pid" 2>/dev/null; then
    for _ in $(seq 50); do kill -0 "$xorg_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$xorg_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
fail() { echo "FAIL: $*"; exit 1; }
. "$(dirname "$0")/x11_common.sh"

xorg=/usr/lib/xorg/Xorg
[ -x "$xorg" ] || xorg=$(command -v Xorg) || fail "Xorg is missing (scripts/install-deps.sh desktop-tests)"
for tool in xrandr xwd xdotool fc-match gdb; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh desktop-tests)"
done

# A dummy screen: no hardware, no input devices but the server's own (xdotool types
# through XTEST), and only the configuration written here.
cat >"$work/xorg.conf" <<'EOF'
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 16384
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 28.0-80.0
  VertRefresh 48.0-75.0
  Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
  Modeline "640x480" 25.18 640 656 752 800 480 490 492 525 -hsync -vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1024x768" "640x480"
    Virtual 1024 768
  EndSubSection
EndSection
Section "ServerLayout"
  Identifier "layout"
  Screen "screen"
EndSection
EOF
mkdir "$work/xorg.conf.d"
cat >"$work/xorg.conf.d/10-flags.conf" <<'EOF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
  Option "DontVTSwitch" "true"
  Option "BlankTime" "0"
EndSection
EOF

box_font || fail "fontconfig has no font for Japanese (fonts-ipafont-gothic)"

# -sharevts and -novtswitch: the server leaves the console's virtual terminals alone.
exec 5>"$work/displayfd"
"$xorg" -displayfd 5 -config "$work/xorg.conf" -configdir "$work/xorg.conf.d" \
  -logfile "$work/xorg.log" -noreset -nolisten tcp -keeptty -sharevts -novtswitch \
  >"$work/xorg.out" 2>&1 &
xorg_pid=$!
exec 5>&-
for _ in $(seq 100); do
  [ -s "$work/displayfd" ] && break
  kill -0 "$xorg_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$work/displayfd" ]; then
  tail -n 15 "$work/xorg.log" "$work/xorg.out" 2>/dev/null
  echo "SKIP: Xorg with the dummy driver could not be started here (see its log above)"
  exit 77
fi
export DISPLAY=":$(head -n 1 "$work/displayfd")"
echo "Xorg with the dummy driver on display $DISPLAY"
export LANG=C.UTF-8
unset SDL_VIDEODRIVER WAYLAND_DISPLAY

# The screen's size and the mode of its one output, e.g. "1024x768 1024x768+0+0".
screen_mode() {
  xrandr --current | awk '
    /^Screen 0:/ {for (i = 1; i <= NF; ++i) if ($i == "current") s = $(i+1) "x" $(i+3); sub(",", "", s)}
    / connected/ {for (i = 1; i <= NF; ++i) if ($i ~ /^[0-9]+x[0-9]+\+/) m = $i}
    END {print s, m}'
}

desktop="1024x768 1024x768+0+0"
switched="640x480 640x480+0+0"
before=$(screen_mode)
echo "before: $before"
[ "$before" = "$desktop" ] || fail "the server did not start at 1024 x 768: $before"
xrandr --current | grep -q '^ *640x480 ' || fail "the server offers no 640 x 480 mode"
name=$(basename "$program")

# 1. A whole run: 640 x 480 under the result box, the picture one to one, then back.
"$program" >"$work/out" 2>"$work/err" &
pid=$!
wait_box "結果" 150 "$work/result" >/dev/null || { cat "$work/err" "$work/out"; fail "no result box from $name"; }
during=$(screen_mode)
[ "$during" = "$switched" ] || fail "the screen is not in 640 x 480 while $name shows its result"
wait_settled "$work/result.xwd" || fail "the screen did not settle within 10 s of the box"
box_font || fail "fontconfig has no font for Japanese (fonts-ipafont-gothic)"
line=$("$check" result "$work/result.xwd" "$font_file" "$font_index" "$font_size") ||
  fail "at 640 x 480 the result line is not in the box: $line"
box=$(box_layout "結果" "$line" 640 480) || fail "no layout for the result box"
echo "with the result box up: $during; box: $box, \"$line\""
read -r bx by bw bh <<<"$box"
"$check" x87a whole full "$work/result.xwd" "$bx" "$by" "$bw" "$bh" ||
  fail "at 640 x 480 the screen outside the box differs from the reference picture"
xdotool key Return
wait_exit 100 || fail "$name did not end within 10 s of the key press"
[ "$code" -eq 0 ] || { cat "$work/err"; fail "$name ended with $code, expected 0"; }
after=$(screen_mode)
echo "after the box: $after"
[ "$after" = "$desktop" ] || fail "the desktop's mode did not come back after $name ended"

# 2. A close request between the switch and the render. gdb stops the program at the
# screen's clear (the mode is switched by then), delivers SIGTERM there, and lets it run
# on: the close request waits in the queue, which the program empties before it renders,
# so the breakpoint on the render must never be hit.
DEBUGINFOD_URLS="" gdb -batch -nx -q \
  -ex 'set pagination off' -ex 'set confirm off' \
  -ex 'tbreak FillScreen' -ex 'break RenderRegion' \
  -ex "run >'$work/out' 2>'$work/err'" \
  -ex "shell xrandr --current | head -n 1 >'$work/at-clear'" \
  -ex 'signal SIGTERM' \
  -ex 'info breakpoints' \
  --args "$program" >"$work/gdb.log" 2>&1 </dev/null
grep -q 'in FillScreen' "$work/gdb.log" || { cat "$work/gdb.log"; fail "gdb never stopped $name at the clear"; }
grep -q 'current 640 x 480' "$work/at-clear" || fail "the screen was not in 640 x 480 at the clear: $(cat "$work/at-clear")"
if grep -q 'Breakpoint 2, .*RenderRegion' "$work/gdb.log"; then
  fail "$name rendered although a close request was waiting before the render"
fi
grep -q 'exited normally' "$work/gdb.log" || { cat "$work/gdb.log" "$work/err"; fail "$name did not end with exit code 0 after SIGTERM"; }
grep -Eq '^2 +breakpoint .*RenderRegion' "$work/gdb.log" &&
  ! grep -q 'breakpoint already hit' "$work/gdb.log" || { cat "$work/gdb.log"; fail "the render's breakpoint was hit"; }
after=$(screen_mode)
echo "SIGTERM at the clear: no render, exit code 0; after: $after"
[ "$after" = "$desktop" ] || fail "the desktop's mode did not come back after SIGTERM"
[ ! -s "$work/out" ] || fail "$name reported a result although it was closed before the render"
echo "mode switch: passed"
