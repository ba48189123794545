#!/usr/bin/env bash
# Runs one Windows console program under Wine in the prefix that wine-setup.sh prepared,
# without a display, time-limited, and passes its exit code on.
# Usage: wine-run.sh PREFIX_DIR SECONDS PROGRAM [ARG ...]
set -uo pipefail

prefix=$1 seconds=$2
shift 2
[ -r "$prefix/env" ] || { echo "wine-run.sh: no prepared prefix in $prefix" >&2; exit 1; }
while IFS= read -r line; do export "${line?}"; done < "$prefix/env"
export WINEDEBUG=-all
unset DISPLAY

timeout -k 5 "$seconds" wine "$@" </dev/null
status=$?
[ $status -eq 124 ] && echo "wine-run.sh: $1 did not finish within $seconds s" >&2
exit $status
