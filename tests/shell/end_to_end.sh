#!/usr/bin/env bash
# End to end on a real X server: Debian's Xvfb at 640 x 480 x 24, started here with no font
# path of ours (the programs draw their boxes with a font that fontconfig finds).
#   end_to_end.sh SCREEN_CHECK X87_PROGRAM [3DNOW_PROGRAM]
# Without a window manager, then under openbox (started here):
# - the x87 program (a detail view) shows its picture while it renders: gdb holds the
#   drawing thread after a known number of pixels and the screen must show exactly those
#   (checked once); then the whole picture with its result box drawn over it, centred:
#   every pixel outside the box is the reference picture's; the box's caption, result
#   line and OK button are the texts drawn by SDL_ttf in the same face, pixel for pixel;
# - Return, Escape and a click on OK each end it with exit code 0, nothing on standard
#   output, the screen mode as before;
# - the 3DNow! program, on a processor without 3DNow!, shows its refusal box on the
#   black window and ends with exit code 2.
# Then, without a window manager: with no installed font that has the Japanese characters
# (fontconfig limited to DejaVu), the result goes to standard output, one line on standard
# error names a font package, and the box still shows the time; and on a 1280 x 960
# screen, which has no 640 x 480 mode, the box is drawn at the screen's own resolution
# with text twice the size, pixel for pixel.
# Screenshots are kept in $BENCH_SHOTS (default: a folder beside the test's build dir).
set -uo pipefail
check=$1 x87=$2 amd=${3:-}
shots=${BENCH_SHOTS:-$PWD/end_to_end_shots}
mkdir -p "$shots"
work=$(mktemp -d)
xvfb_pid="" wm_pid="" pid=""
cleanup() {
  # $pid may be gdb: its program goes first, or it would be left stopped.
  [ -n "$pid" ] && { pkill -KILL -P "$pid" 2>/dev/null; kill -KILL "$pid" 2>/dev/null; }
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
. "$(dirname "$0")/x11_common.sh"

for tool in Xvfb xwd xdotool xrandr xprop fc-match openbox gdb; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh desktop-tests)"
done
box_font || fail "fontconfig has no font for Japanese (fonts-ipafont-gothic)"
echo "box face: $font_file (index $font_index), $font_size pixels"

start_xvfb 640x480x24
export LANG=C.UTF-8
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
mode_before=$(xrandr -q | head -n 2)
x87_name=$(basename "$x87")
# 結果's text: 実行時間, three spaces, a field of at least six, s, four spaces.
result_pattern='^実行時間   ( [0-9]|[0-9]{2,})\.[0-9]{3}s    $'

# The result box on the screenshot $1 ($2 names the run): where the box's layout puts it
# for the result line it shows, over the picture, which is untouched everywhere else, with
# the caption, the result line and OK inside it.
check_result_screen() {
  local rect line caption ok bx by bw bh
  line=$("$check" result "$1" "$font_file" "$font_index" "$font_size") ||
    fail "$2: the result line is not in the box: $line"
  [[ "$line" =~ $result_pattern ]] || fail "$2: unexpected result line \"$line\""
  rect=$(box_layout "結果" "$line" 640 480) || fail "$2: no layout for the result box"
  read -r bx by bw bh <<<"$rect"
  "$check" x87a detail full "$1" "$bx" "$by" "$bw" "$bh" >/dev/null ||
    fail "$2: the screen outside the box ($rect) differs from the reference picture"
  caption=$(find_text FFFFFF 000080 "結果" "$1") || fail "$2: no caption"
  ok=$(find_text 000000 C0C0C0 OK "$1") || fail "$2: no OK button"
  for part in "$caption" "$ok"; do
    read -r x y w h <<<"$part"
    [ "$x" -ge "$bx" ] && [ "$y" -ge "$by" ] && [ $((x + w)) -le $((bx + bw)) ] &&
      [ $((y + h)) -le $((by + bh)) ] || fail "$2: text at $part lies outside the box $rect"
  done
  echo "$2: box $rect, \"$line\""
}

# Runs the x87 program, checks its result box and dismisses it as $1 says; $2 names the
# run.
run_result() {
  local how=$1 label=$2
  "$x87" >"$work/out" 2>"$work/err" &
  pid=$!
  wait_box "結果" 300 "$work/shot" >/dev/null || { cat "$work/err"; fail "$label: no result box from $x87_name"; }
  wait_settled "$work/shot.xwd" || fail "$label: the screen did not settle within 10 s of the box"
  check_result_screen "$work/shot.xwd" "$label"
  cp "$work/shot.xwd" "$shots/$x87_name-$label.xwd"
  dismiss_box "$how" "$work/shot.xwd"
  wait_exit 100 || fail "$label: $x87_name did not end within 10 s of $how"
  [ "$code" -eq 0 ] || { cat "$work/err"; fail "$label: $x87_name ended with $code, expected 0"; }
  [ ! -s "$work/out" ] || fail "$label: $x87_name wrote to stdout although the box was shown: $(cat "$work/out")"
  [ "$(xrandr -q | head -n 2)" = "$mode_before" ] || fail "$label: the screen mode changed"
  echo "$label: dismissed by $how, exit code 0"
}

# The picture while it is drawn. gdb, in non-stop mode, holds the drawing thread at the
# kernel's call for pixel $held (the presenting thread runs on); the screen must then show
# exactly the pixels drawn so far, in the sweep's order, and the rest black. The pixels on
# both sides of 24341 are not black (nor are 965 of those drawn by then), so a screen a
# pixel ahead or behind fails. Let go, the program shows its box and ends as usual.
run_held() {
  local held=24341 label=$1 ok=""
  rm -f "$work/held" "$work/release"
  DEBUGINFOD_URLS="" gdb -batch -nx -q -ex 'set pagination off' -ex 'set confirm off' \
    -ex 'set non-stop on' -ex 'break KernelX87A' -ex "ignore 1 $held" \
    -ex "run >'$work/out' 2>'$work/err'" \
    -ex "shell touch '$work/held'; for _ in \$(seq 1200); do [ -e '$work/release' ] && break; sleep 0.1; done" \
    -ex 'delete' -ex 'continue -a' --args "$x87" >"$work/gdb.log" 2>&1 </dev/null &
  pid=$!
  for _ in $(seq 900); do
    [ -e "$work/held" ] || ! kill -0 "$pid" 2>/dev/null && break
    sleep 0.1
  done
  [ -e "$work/held" ] || { cat "$work/gdb.log"; fail "$label: gdb did not hold $x87_name within 90 s"; }
  grep -q 'Breakpoint 1, .*KernelX87A' "$work/gdb.log" || { cat "$work/gdb.log"; fail "$label: gdb held $x87_name elsewhere"; }
  # The presenting thread copies the surface to the window every tenth of a second. gdb
  # lets go by itself after 120 s, far beyond this deadline.
  local deadline=$((SECONDS + 15))
  while [ "$SECONDS" -lt "$deadline" ]; do
    xwd -root -silent >"$work/held.xwd" 2>/dev/null &&
      "$check" x87a detail held "$held" "$work/held.xwd" >"$work/held.txt" && { ok=1; break; }
    sleep 0.1
  done
  touch "$work/release"
  cp "$work/held.xwd" "$shots/$x87_name-$label.xwd"
  [ -n "$ok" ] || { cat "$work/held.txt"; fail "$label: within 15 s the screen never showed the first $held pixels of the picture alone"; }
  echo "$label: held at pixel $held, the screen shows the pixels before it and black after"
  wait_box "結果" 300 "$work/shot" >/dev/null || { cat "$work/gdb.log" "$work/err"; fail "$label: no result box after the hold"; }
  dismiss_box return "$work/shot.xwd"
  wait_exit 100 || fail "$label: $x87_name did not end within 10 s of return"
  grep -q 'exited normally' "$work/gdb.log" || { cat "$work/gdb.log" "$work/err"; fail "$label: $x87_name did not end with exit code 0"; }
}

# The 3DNow! program on a processor without 3DNow!: the refusal box on the black window,
# dismissed as $1 says, then exit code 2.
run_refusal() {
  local how=$1 label=$2 name rect bx by bw bh
  [ -n "$amd" ] || return 0
  if grep -qw 3dnow /proc/cpuinfo; then
    echo "this processor has 3DNow!: no refusal to see"
    return 0
  fi
  name=$(basename "$amd")
  "$amd" >"$work/out" 2>"$work/err" &
  pid=$!
  wait_box "ちょいまち" 100 "$work/refusal" >/dev/null || { cat "$work/err"; fail "$label: no refusal box from $name"; }
  wait_settled "$work/refusal.xwd" || fail "$label: the screen did not settle within 10 s of the box"
  cp "$work/refusal.xwd" "$shots/$name-$label.xwd"
  rect=$(box_layout "ちょいまち" "CPUが3DNow!に対応していません。" 640 480) || fail "$label: no layout for the refusal box"
  read -r bx by bw bh <<<"$rect"
  "$check" black whole full "$work/refusal.xwd" "$bx" "$by" "$bw" "$bh" >/dev/null ||
    fail "$label: the window outside the refusal box ($rect) is not black"
  find_text 000000 C0C0C0 "CPUが3DNow!に対応していません。" "$work/refusal.xwd" >/dev/null ||
    fail "$label: the refusal text is not in the box"
  dismiss_box "$how" "$work/refusal.xwd"
  wait_exit 100 || fail "$label: $name did not end within 10 s of $how"
  [ "$code" -eq 2 ] || fail "$label: $name ended with $code, expected 2"
  [ "$(xrandr -q | head -n 2)" = "$mode_before" ] || fail "$label: the screen mode changed"
  echo "$label: refusal box $rect, dismissed by $how, exit code 2"
}

# 1. No window manager.
run_held no-wm-held
run_result return no-wm-return
run_result escape no-wm-escape
run_result click no-wm-click
run_refusal return no-wm-refusal

# 2. Under openbox, with its own home so that nothing of the user's is read or written.
mkdir -p "$work/home"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { cat "$work/openbox.log"; fail "openbox did not start"; }
echo "openbox runs"
run_result return openbox-return
run_result escape openbox-escape
run_result click openbox-click
run_refusal escape openbox-refusal
kill "$wm_pid"; wait "$wm_pid" 2>/dev/null; wm_pid=""

# 3. No installed font with the Japanese characters: fontconfig sees DejaVu alone.
cat >"$work/latin.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>$work/fontconfig-cache</cachedir>
</fontconfig>
CONF
(
  export FONTCONFIG_FILE="$work/latin.conf"
  box_font || fail "no font at all with the DejaVu fonts alone (fonts-dejavu-core)"
  echo "no Japanese font: fontconfig offers $font_file"
  "$x87" >"$work/out" 2>"$work/err" &
  pid=$!
  # The caption has no character the face has: wait for OK.
  for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    xwd -root -silent >"$work/latin.xwd" 2>/dev/null &&
      find_text 000000 C0C0C0 OK "$work/latin.xwd" >/dev/null && break
    sleep 0.1
  done
  wait_settled "$work/latin.xwd" || fail "no Japanese font: the screen did not settle"
  cp "$work/latin.xwd" "$shots/$x87_name-no-japanese-font.xwd"
  [[ "$(cat "$work/out")" =~ ^結果$'\n'(実行時間   ( [0-9]|[0-9]{2,})\.[0-9]{3}s    )$ ]] ||
    fail "no Japanese font: the result is not on stdout: $(cat "$work/out")"
  text=${BASH_REMATCH[1]}
  [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "fonts-ipafont-gothic" "$work/err" ||
    fail "no Japanese font: expected one line on stderr naming a font package: $(cat "$work/err")"
  cat "$work/err"
  # The box shows what the face has: the line without its Japanese characters.
  shown=${text#実行時間}
  find_text 000000 C0C0C0 "$shown" "$work/latin.xwd" >/dev/null ||
    fail "no Japanese font: the box does not show \"$shown\""
  "$check" x87a detail box "$work/latin.xwd" >/dev/null || fail "no Japanese font: no centred box over the picture"
  dismiss_box return
  wait_exit 100 || fail "no Japanese font: $x87_name did not end"
  [ "$code" -eq 0 ] || fail "no Japanese font: exit code $code"
  echo "no Japanese font: stdout \"$text\", the box shows \"$shown\", exit code 0"
) || exit 1

# 4. A screen without a 640 x 480 mode: the picture is scaled, the box is not.
stop_xvfb
start_xvfb 1280x960x24
box_font 32
"$x87" >"$work/out" 2>"$work/err" &
pid=$!
wait_box "結果" 300 "$work/big" >/dev/null || { cat "$work/err"; fail "1280 x 960: no result box"; }
wait_settled "$work/big.xwd" || fail "1280 x 960: the screen did not settle"
cp "$work/big.xwd" "$shots/$x87_name-1280x960.xwd"
line=$("$check" result "$work/big.xwd" "$font_file" "$font_index" "$font_size") ||
  fail "1280 x 960: the result line is not drawn at 32 pixels: $line"
[[ "$line" =~ $result_pattern ]] || fail "1280 x 960: unexpected result line \"$line\""
dismiss_box click "$work/big.xwd"
wait_exit 100 || fail "1280 x 960: $x87_name did not end"
[ "$code" -eq 0 ] || fail "1280 x 960: exit code $code"
echo "1280 x 960: \"$line\" at $font_size pixels, dismissed by a click, exit code 0"
echo "end to end: passed"
