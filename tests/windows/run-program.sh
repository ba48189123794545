#!/usr/bin/env bash
# One end-to-end run of a benchmark program under Wine, in a 640 x 480 X server of its own
# (Xvfb) and the prefix's 640 x 480 virtual desktop: waits for the program's message box,
# reads the box through e2e_helper, takes a screenshot, dismisses the box with a key press
# and checks the whole run with check-run.py.
# Usage: run-program.sh [--cpu MODEL] PREFIX_DIR OUT_DIR HELPER_EXE PROGRAM_EXE result PICTURE_NAME
#        run-program.sh [--cpu MODEL] PREFIX_DIR OUT_DIR HELPER_EXE PROGRAM_EXE refusal
# --cpu runs the program's process on QEMU's processor model MODEL (see emulator.sh; exit
# code 77 when QEMU or Wine's loader is missing); the helper still runs natively.
# Every step is time-limited; whatever the run started is ended before the script exits.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../shell/x11_common.sh"  # wait_settled
arguments=("$@")
model=""
if [ "${1:-}" = --cpu ]; then
  model=$2
  shift 2
fi
prefix=$1 out=$2 helper=$3 program=$4 which=$5 picture=${6:-}
name=$(basename "$program" .exe)
[ -n "$model" ] && name=$name.$model
mkdir -p "$out"
rm -f "$out/$name".*

# The program's command, and how long it may take to show its box: an emulated process
# starts and draws tens of times slower.
run_program=(wine)
box_seconds=140 exit_seconds=20
if [ -n "$model" ]; then
  . "$here/emulator.sh"
  emulated_wine_command "$model" "$prefix" || exit $?
  run_program=("${emulated_wine[@]}")
  box_seconds=1800 exit_seconds=300
fi

[ -r "$prefix/env" ] || { echo "run-program.sh: no prepared prefix in $prefix" >&2; exit 1; }
# Wine's processes get the prefix's environment (and its Japanese locale); this shell
# keeps its own.
wine_env=(env WINEDEBUG=-all)
while IFS= read -r line; do wine_env+=("$line"); done < "$prefix/env"

xvfb_pid="" program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill -9 "$program_pid" 2>/dev/null
  timeout 20 "${wine_env[@]}" wineserver -k 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

if [ "$which" = result ]; then
  timeout 120 "${wine_env[@]}" wine "$helper" picture "$picture" "$out/$name.reference" </dev/null ||
    { echo "run-program.sh: reference picture $picture not made" >&2; exit 1; }
fi

# A server left over (from the step above or an earlier run) may hold a desktop without a
# display or on one that is gone; the run starts with a new server on its own display.
timeout 20 "${wine_env[@]}" wineserver -k 2>/dev/null
timeout 20 "${wine_env[@]}" wineserver -w 2>/dev/null
# An emulated program does not start the server itself: it is started here, natively.
[ -n "$model" ] && timeout 20 "${wine_env[@]}" wineserver -p30

# The X server picks a free display number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$out/$name.display" >"$out/$name.xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$out/$name.display" ] && break; sleep 0.1; done
[ -s "$out/$name.display" ] || { echo "run-program.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$out/$name.display")"

# The ddraw trace records the display calls the program made.
start=$(date +%s%N)
timeout -k 5 $((box_seconds + 40)) "${wine_env[@]}" WINEDEBUG=trace+ddraw "${run_program[@]}" "$program" \
  </dev/null >"$out/$name.stdout" 2>"$out/$name.ddraw.log" &
program_pid=$!

timeout $((box_seconds + 10)) "${wine_env[@]}" wine "$helper" box "$which" $box_seconds </dev/null >"$out/$name.box" ||
  { echo "run-program.sh: no box from $name" >&2; exit 1; }
shown=$(date +%s%N)
# The box is painted once the screen stops changing (at most 10 s).
wait_settled "$out/$name.settled.xwd" ||
  { echo "run-program.sh: the screen did not settle within 10 s of the box" >&2; exit 1; }
rm -f "$out/$name.settled.xwd"
import -display "$DISPLAY" -window root "$out/$name.png" ||
  { echo "run-program.sh: no screenshot" >&2; exit 1; }

# Dismiss the box as a user would: a key press on the X server, which Wine gives to the box.
xdotool key Return
for _ in $(seq $((exit_seconds * 10))); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program_pid" 2>/dev/null; then
  echo "run-program.sh: $name still running $exit_seconds s after the key press" >&2
  exit 1
fi
wait "$program_pid"
status=$?
program_pid=""
# 137 is a SIGKILL from outside the program: seen once in a CI run under load, at the key
# press that ends the program (721 ms after its box). The program's own exit code is then
# unknown, so the whole run is made once more; the second run's exit code is the one
# checked.
if [ "$status" -eq 137 ] && [ -z "${BENCH_RUN_AGAIN:-}" ]; then
  echo "run-program.sh: $name was killed (SIGKILL) as it ended; running it once more" >&2
  cleanup
  trap - EXIT
  BENCH_RUN_AGAIN=1 exec bash "$0" "${arguments[@]}"
fi
ended=$(date +%s%N)
echo "run-program.sh: $name${model:+ on the emulated $model}: box after $(( (shown - start) / 1000000 )) ms, exit code $status $(( (ended - shown) / 1000000 )) ms after the box"

python3 "$here/check-run.py" --which "$which" --name "$name" --exit-code "$status" \
  --box "$out/$name.box" --screenshot "$out/$name.png" --ddraw-log "$out/$name.ddraw.log" \
  ${picture:+--reference "$out/$name.reference"}
