#!/usr/bin/env bash
# Runs one Windows console program like wine-run.sh, but with its process on an emulated
# processor (see emulator.sh): QEMU's processor model MODEL, e.g. phenom or athlon.
# Exit code 77 when QEMU or Wine's loader is missing.
# Usage: emulated-run.sh MODEL PREFIX_DIR SECONDS PROGRAM [ARG ...]
set -uo pipefail

model=$1 prefix=$2 seconds=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/emulator.sh"
emulated_wine_command "$model" "$prefix" || exit $?
[ -r "$prefix/env" ] || { echo "emulated-run.sh: no prepared prefix in $prefix" >&2; exit 1; }
while IFS= read -r line; do export "${line?}"; done < "$prefix/env"
export WINEDEBUG=-all
unset DISPLAY

timeout 20 wineserver -p30
{
  timeout -k 5 "$seconds" "${emulated_wine[@]}" "$@" </dev/null 2>&1 1>&3 3>&- |
    drop_emulator_warnings >&2
  status=${PIPESTATUS[0]}
} 3>&1
[ $status -eq 124 ] && echo "emulated-run.sh: $1 did not finish within $seconds s on $model" >&2
exit $status
