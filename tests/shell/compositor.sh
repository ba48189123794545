#!/usr/bin/env bash
# The programs on a Wayland desktop: Debian's weston, with its X11 backend in a 1024 x 768
# Xvfb (so that it has a seat with a keyboard and a pointer), the pixman renderer, its
# desktop shell with the panel at the top, and XWayland. Screenshots are taken from the
# Xvfb root, which shows weston's output pixel for pixel, the pointer included.
#   compositor.sh SCREEN_CHECK X87_PROGRAM [3DNOW_PROGRAM]
# Through SDL's wayland driver (chosen by the missing DISPLAY, and by SDL_VIDEODRIVER) and
# through XWayland (SDL's default x11 driver, with both DISPLAY and WAYLAND_DISPLAY set, as
# on a desktop):
# - the x87 program's picture fills the output: every pixel but those of the box is the
#   reference picture scaled to 1024 x 768 as the programs scale it; the box is centred,
#   drawn at the output's resolution, with its caption, result line and OK button;
#   Return ends it with exit code 0, nothing on standard output or standard error;
# - the 3DNow! program's refusal (on a processor without 3DNow!) covers the whole
#   output: black everywhere but the centred box with the refusal text, no panel and
#   nothing of the desktop; Escape ends it with exit code 2, nothing on standard error.
# Screenshots are kept in $BENCH_SHOTS (default: a folder beside the test's build dir).
set -uo pipefail
check=$1 x87=$2 amd=${3:-}
shots=${BENCH_SHOTS:-$PWD/compositor_shots}
mkdir -p "$shots"
work=$(mktemp -d)
xvfb_pid="" weston_pid="" pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  if [ -n "$weston_pid" ] && kill -TERM "$weston_pid" 2>/dev/null; then
    for _ in $(seq 50); do kill -0 "$weston_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$weston_pid" 2>/dev/null
  fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
fail() {
  echo "FAIL: $*"
  [ -f "$work/weston.log" ] && { echo "--- weston's log:"; tail -n 20 "$work/weston.log"; }
  exit 1
}
. "$(dirname "$0")/x11_common.sh"

for tool in Xvfb weston Xwayland xwd xdotool fc-match; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh desktop-tests)"
done
box_font 16 || fail "fontconfig has no font for Japanese (fonts-ipafont-gothic)"

width=1024 height=768
# The pointer rests in the bottom right corner; weston draws it into its output, so the
# corner's pixels are left out of the picture comparisons.
pointer=($((width - 32)) $((height - 32)) 32 32)

start_xvfb "${width}x${height}x24"
export LANG=C.UTF-8
unset SDL_VIDEODRIVER

# weston with its own runtime folder, home and configuration: nothing of the user's is
# read or written. The screen never locks or blanks during the test.
mkdir -m 700 "$work/runtime"
mkdir "$work/home"
cat >"$work/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
locking=false
panel-position=top
INI
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
socket=bench-wayland
weston --backend=x11-backend.so --use-pixman --xwayland --width=$width --height=$height \
  --socket=$socket --config="$work/weston.ini" --log="$work/weston.log" >/dev/null 2>&1 &
weston_pid=$!

# Ready when its socket is there, XWayland's display is announced and the desktop (panel
# and background) is drawn over the whole output.
xwayland=""
for _ in $(seq 300); do
  kill -0 "$weston_pid" 2>/dev/null || fail "weston ended at start"
  if [ -S "$XDG_RUNTIME_DIR/$socket" ] && [ -z "$xwayland" ]; then
    xwayland=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | head -n 1)
  fi
  if [ -n "$xwayland" ] && xwd -root -silent >"$work/desktop.xwd" 2>/dev/null &&
    [ "$("$check" black whole scaled "$work/desktop.xwd" "${pointer[@]}" | head -n 1)" = "0 0 $width $height" ]; then
    break
  fi
  sleep 0.1
done
[ -n "$xwayland" ] || fail "weston did not announce XWayland's display"
[ "$("$check" black whole scaled "$work/desktop.xwd" "${pointer[@]}" | head -n 1)" = "0 0 $width $height" ] ||
  fail "weston's desktop did not come up"
cp "$work/desktop.xwd" "$shots/weston-desktop.xwd"
# weston follows the X pointer from the motion events its window gets: move it there now
# that the window exists (from elsewhere, so that there is a motion).
xdotool mousemove 0 0 mousemove $((width - 1)) $((height - 1))
echo "weston runs: Wayland socket $socket, XWayland on $xwayland"

x87_name=$(basename "$x87")
result_pattern='^実行時間   ( [0-9]|[0-9]{2,})\.[0-9]{3}s    $'

# Starts PROGRAM ($2) in the environment $1 says: wayland (no DISPLAY), wayland-chosen
# (SDL_VIDEODRIVER=wayland with DISPLAY set) or xwayland (both set, SDL's default driver).
start_program() {
  case "$1" in
    wayland) env -u DISPLAY WAYLAND_DISPLAY=$socket "$2" >"$work/out" 2>"$work/err" & ;;
    wayland-chosen) env DISPLAY="$xwayland" WAYLAND_DISPLAY=$socket SDL_VIDEODRIVER=wayland \
      "$2" >"$work/out" 2>"$work/err" & ;;
    xwayland) env DISPLAY="$xwayland" WAYLAND_DISPLAY=$socket "$2" >"$work/out" 2>"$work/err" & ;;
  esac
  pid=$!
}

# Takes screenshots ($1) until "$check ... scaled" with the arguments $2... passes, for
# up to 5 s (the window manager may still be placing the window when the box is first
# seen); prints its last answer and fails as it did.
settled_screen() {
  local shot=$1 answer status
  shift
  for _ in $(seq 50); do
    xwd -root -silent >"$shot" || return 2
    answer=$("$check" "$@" scaled "$shot" "${pointer[@]}")
    status=$?
    [ "$status" -eq 0 ] && break
    sleep 0.1
  done
  echo "$answer"
  return "$status"
}

# Waits for the program to end after the key $2; $3 the expected exit code, $1 the run.
expect_exit() {
  wait_exit 100 || fail "$1: the program did not end within 10 s of $2"
  [ "$code" -eq "$3" ] || { cat "$work/err"; fail "$1: exit code $code, expected $3"; }
  [ ! -s "$work/err" ] || fail "$1: lines on standard error: $(cat "$work/err")"
}

# The x87 program's result over its picture, scaled to fill the output.
run_result() {
  local how=$1 label=$2 rect bx by bw bh line part x y w h
  start_program "$how" "$x87"
  wait_box "結果" 300 "$work/shot" >/dev/null || { cat "$work/err"; fail "$label: no result box from $x87_name"; }
  rect=$(settled_screen "$work/shot.xwd" x87a detail)
  local status=$?
  cp "$work/shot.xwd" "$shots/$x87_name-$label.xwd"
  [ "$status" -eq 0 ] || fail "$label: the output is not the scaled picture with a centred box: $rect"
  read -r bx by bw bh <<<"$rect"
  line=$("$check" result "$work/shot.xwd" "$font_file" "$font_index" "$font_size") ||
    fail "$label: the result line is not in the box at $font_size pixels: $line"
  [[ "$line" =~ $result_pattern ]] || fail "$label: unexpected result line \"$line\""
  for part in "$(find_text FFFFFF 000080 "結果" "$work/shot.xwd")" \
              "$(find_text 000000 C0C0C0 OK "$work/shot.xwd")"; do
    [ -n "$part" ] || fail "$label: the caption or OK is not in the box"
    read -r x y w h <<<"$part"
    [ "$x" -ge "$bx" ] && [ "$y" -ge "$by" ] && [ $((x + w)) -le $((bx + bw)) ] &&
      [ $((y + h)) -le $((by + bh)) ] || fail "$label: text at $part lies outside the box $rect"
  done
  xdotool key Return
  expect_exit "$label" Return 0
  [ ! -s "$work/out" ] || fail "$label: $x87_name wrote to stdout although the box was shown"
  echo "$label: the picture fills the output, box $rect, \"$line\", Return: exit code 0"
}

# The 3DNow! program's refusal, covering the output.
run_refusal() {
  local how=$1 label=$2 name rect
  [ -n "$amd" ] || return 0
  if grep -qw 3dnow /proc/cpuinfo; then
    echo "this processor has 3DNow!: no refusal to see"
    return 0
  fi
  name=$(basename "$amd")
  start_program "$how" "$amd"
  wait_box "ちょいまち" 100 "$work/refusal" >/dev/null || { cat "$work/err"; fail "$label: no refusal box from $name"; }
  rect=$(settled_screen "$work/refusal.xwd" black whole)
  local status=$?
  cp "$work/refusal.xwd" "$shots/$name-$label.xwd"
  [ "$status" -eq 0 ] || fail "$label: the refusal does not cover the output (black around a centred box): $rect"
  find_text 000000 C0C0C0 "CPUが3DNow!に対応していません。" "$work/refusal.xwd" >/dev/null ||
    fail "$label: the refusal text is not in the box"
  xdotool key Escape
  expect_exit "$label" Escape 2
  echo "$label: the refusal covers the output, box $rect, Escape: exit code 2"
}

run_result wayland wayland-result
run_refusal wayland-chosen wayland-refusal
run_result xwayland xwayland-result
run_refusal xwayland xwayland-refusal
echo "compositor: passed"
