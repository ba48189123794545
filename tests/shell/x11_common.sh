# Shared by the tests that run the programs on a real X server. Source it; it expects
# fail() to be defined and $check to name shell_screen_check.

# The face the programs draw their boxes in: fontconfig's first sans-serif face for
# Japanese (the test machine has one such font), and the pixel size of the box's text on a
# screen of 480 to 959 lines. Sets font_file, font_index and font_size.
box_font() {
  font_file=$(fc-match -f '%{file}' 'sans-serif:lang=ja') || return 1
  font_index=$(fc-match -f '%{index}' 'sans-serif:lang=ja') || return 1
  font_size=${1:-16}
  [ -f "$font_file" ]
}

# Finds STRING ($3), drawn in the box's face in colour $1 on $2, in the screenshot $4;
# prints "x y w h" of its ink.
find_text() {
  "$check" text "$4" "$font_file" "$font_index" "$font_size" "$1" "$2" "$3"
}

# Waits up to $2 tenths of a second, while process $pid runs, for the box whose caption is
# $1 (white on the caption bar's blue) to be on the screen. Every screenshot taken is kept
# as $3-N.xwd (N from 0); the one showing the box is $3.xwd. Prints the number taken.
wait_box() {
  local caption=$1 tenths=$2 base=$3 n=0
  for _ in $(seq "$tenths"); do
    kill -0 "$pid" 2>/dev/null || return 1
    if xwd -root -silent >"$base-$n.xwd" 2>/dev/null; then
      if find_text FFFFFF 000080 "$caption" "$base-$n.xwd" >/dev/null; then
        mv "$base-$n.xwd" "$base.xwd"
        echo "$n"
        return 0
      fi
      n=$((n + 1))
    fi
    sleep 0.1
  done
  return 1
}

# Waits up to $2 tenths of a second for the screen to settle: a screenshot the same as the
# one before it (a box drawn to its end, a window manager done moving it). The last one
# is left in $1.
wait_settled() {
  local shot=$1 tenths=${2:-100}
  xwd -root -silent >"$shot.prev" 2>/dev/null || return 1
  for _ in $(seq "$tenths"); do
    sleep 0.1
    xwd -root -silent >"$shot" 2>/dev/null || return 1
    cmp -s "$shot" "$shot.prev" && { rm -f "$shot.prev"; return 0; }
    mv "$shot" "$shot.prev"
  done
  mv "$shot.prev" "$shot"
  return 1
}

# Prints "x y w h" of the box with caption $1 and text $2 on a screen of $3 x $4 pixels,
# from the box's own layout in the box's face: where the box must be, independent of what
# the screenshot shows.
box_layout() {
  "$check" layout "$3" "$4" "$font_file" "$font_index" "$font_size" "$1" "$2"
}

# Dismisses the box as a person would: "return" or "escape" on the keyboard (to whatever
# has the keyboard focus), or "click" on its OK button, found in the screenshot $2.
dismiss_box() {
  case "$1" in
    return) xdotool key Return ;;
    escape) xdotool key Escape ;;
    click)
      local ok x y w h
      ok=$(find_text 000000 C0C0C0 OK "$2") || fail "no OK button on the screen"
      read -r x y w h <<<"$ok"
      xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1 ;;
    *) fail "unknown way to dismiss a box: $1" ;;
  esac
}

# Waits up to $1 tenths of a second for process $pid to end; its exit code in $code.
wait_exit() {
  for _ in $(seq "$1"); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; code=$?; pid=""; return 0; }
    sleep 0.1
  done
  return 1
}

# Starts Xvfb with one screen of geometry $1 (e.g. 640x480x24) and no font path of ours;
# sets DISPLAY and xvfb_pid.
# -noreset: by default the server resets when its last client leaves, and a client that
# connects during the reset (the next program, the window manager) is refused.
start_xvfb() {
  exec 5>"$work/displayfd"
  Xvfb -displayfd 5 -screen 0 "$1" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 5>&-
  for _ in $(seq 50); do [ -s "$work/displayfd" ] && break; sleep 0.1; done
  [ -s "$work/displayfd" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
  export DISPLAY=":$(head -n 1 "$work/displayfd")"
  : >"$work/displayfd"
}

stop_xvfb() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
}
