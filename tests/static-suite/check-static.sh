#!/usr/bin/env bash
# A statically linked 32-bit x86 executable: ELF32 for the 80386, no program interpreter,
# no dynamic section and so no shared library to load.
# Usage: check-static.sh READELF PROGRAM
set -uo pipefail
readelf=$1 program=$2
failures=0
check() {  # check WHAT COMMAND...
  local what=$1; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
header=$("$readelf" -h "$program") || { echo "FAIL not an ELF file: $program"; exit 1; }
segments=$("$readelf" -lW "$program")
check "ELF32 for the Intel 80386" \
  bash -c 'grep -q "Class:.*ELF32" <<<"$1" && grep -q "Machine:.*Intel 80386" <<<"$1"' _ "$header"
check "an executable (not position-independent)" grep -q "Type:.*EXEC" <<<"$header"
check "no program interpreter" bash -c '! grep -q INTERP <<<"$1"' _ "$segments"
check "no dynamic section" bash -c '! grep -q DYNAMIC <<<"$1"' _ "$segments"
echo "size: $(stat -c %s "$program") bytes"
echo "$failures checks failed"
[ "$failures" -eq 0 ]
