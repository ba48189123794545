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
#    and before its render, it must end with exit code 0 and give 1024 x 768 back too.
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
for tool in xrandr xwd xdotool fc-match; do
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
sleep 0.3  # let the box draw itself
xwd -root -silent >"$work/result.xwd" || fail "no screenshot"
box=$("$check" x87a whole box "$work/result.xwd") ||
  fail "at 640 x 480 the screen is not the reference picture with a centred box: $box"
echo "with the result box up: $during; box: $box"
read -r bx by bw bh <<<"$box"
"$check" x87a whole full "$work/result.xwd" "$bx" "$by" "$bw" "$bh" ||
  fail "at 640 x 480 the screen outside the box differs from the reference picture"
xdotool key Return
wait_exit 100 || fail "$name did not end within 10 s of the key press"
[ "$code" -eq 0 ] || { cat "$work/err"; fail "$name ended with $code, expected 0"; }
after=$(screen_mode)
echo "after the box: $after"
[ "$after" = "$desktop" ] || fail "the desktop's mode did not come back after $name ended"

# 2. A close request between the switch and the render. The program dispatches what is
# waiting before it renders; if the render started first after all (a loaded machine),
# the box comes up and the close request, still waiting, dismisses it at once; if it is
# seen, try again.
closed=0
for attempt in 1 2 3; do
  "$program" >"$work/out" 2>"$work/err" &
  pid=$!
  seen=0
  for _ in $(seq 2000); do
    [ "$(screen_mode)" = "$switched" ] && { seen=1; break; }
    kill -0 "$pid" 2>/dev/null || break
  done
  [ "$seen" -eq 1 ] || { cat "$work/err"; fail "$name did not switch to 640 x 480"; }
  kill -TERM "$pid"
  box=""
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    xwd -root -silent >"$work/closing.xwd" 2>/dev/null &&
      find_text FFFFFF 000080 "結果" "$work/closing.xwd" >/dev/null && { box=shown; break; }
    sleep 0.1
  done
  if [ -n "$box" ]; then
    echo "attempt $attempt: the render had started and its box came up; dismissing it"
    xdotool key Return
  fi
  wait_exit 100 || fail "$name did not end within 10 s of SIGTERM"
  [ "$code" -eq 0 ] || { cat "$work/err"; fail "$name ended with $code after SIGTERM, expected 0"; }
  after=$(screen_mode)
  echo "after SIGTERM (attempt $attempt): $after"
  [ "$after" = "$desktop" ] || fail "the desktop's mode did not come back after SIGTERM"
  [ -z "$box" ] && { closed=1; break; }
done
[ "$closed" -eq 1 ] || fail "in three attempts SIGTERM never arrived before the render"
[ ! -s "$work/out" ] || fail "$name reported a result although it was closed before the render"
echo "mode switch: passed"
