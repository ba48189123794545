#!/usr/bin/env bash
# Runs a program without a screen.
#   headless.sh offscreen PROGRAM  SDL's offscreen driver: the result text on stdout, exit 0
#   headless.sh none PROGRAM       no display at all: exit 1 and one line on stderr
#   headless.sh valgrind PROGRAM   a full run under valgrind: no memory error, no leak
#   headless.sh emulator PROGRAM   a 3DNow! program on an emulated processor with 3DNow!
set -uo pipefail
mode=$1 program=$2
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

# 結果 on one line, then 実行時間, three spaces, a field of at least six, s, four spaces.
result_pattern=$'^結果\n実行時間   ( [0-9]|[0-9]{2,})\\.[0-9]{3}s    $'

expect_result() {
  local code=$1
  if [ "$code" -ne 0 ]; then
    echo "FAIL: exit code $code, expected 0"; cat "$err"; return 1
  fi
  if ! [[ "$(cat "$out")" =~ $result_pattern ]]; then
    echo "FAIL: unexpected output:"; cat "$out"; return 1
  fi
  echo "ok: $(tail -n 1 "$out")"
}

case "$mode" in
  offscreen)
    SDL_VIDEODRIVER=offscreen "$program" >"$out" 2>"$err"
    expect_result $? ;;
  none)
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$program" >"$out" 2>"$err"
    code=$?
    lines=$(wc -l <"$err")
    cat "$err"
    if [ "$code" -ne 1 ] || [ "$lines" -ne 1 ] || [ -s "$out" ]; then
      echo "FAIL: exit code $code, $lines lines on stderr, expected 1 and 1"; cat "$out"; exit 1
    fi
    grep -q "^$(basename "$program"): window creation: no display" "$err" ||
      { echo "FAIL: the line does not name the step"; exit 1; } ;;
  valgrind)
    command -v valgrind >/dev/null || { echo "valgrind is missing"; exit 1; }
    SDL_VIDEODRIVER=dummy valgrind -q --error-exitcode=9 --leak-check=full \
      --errors-for-leak-kinds=definite,indirect "$program" >"$out" 2>"$err"
    code=$?
    [ "$code" -eq 9 ] && { echo "FAIL: valgrind reported errors"; cat "$err"; exit 1; }
    expect_result $code ;;
  emulator)
    if ! command -v qemu-x86_64 >/dev/null; then echo "qemu-x86_64 is missing"; exit 77; fi
    SDL_VIDEODRIVER=offscreen qemu-x86_64 -cpu phenom "$program" >"$out" 2>"$err"
    expect_result $? ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
