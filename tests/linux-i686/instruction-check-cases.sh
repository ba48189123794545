#!/usr/bin/env bash
# The instruction check itself, on a small program (instruction_probe.c) built with the
# compiler options of each case: the check must pass or fail as the case says, and a
# failure must name the reason. Shows that the check catches code built for a newer
# processor than the build's baseline.
# Usage: instruction-check-cases.sh CC OBJDUMP NM CHECK_PROGRAM_PY SOURCE_DIR WORK
set -uo pipefail
cc=$1 objdump=$2 nm=$3 checker=$4 source=$5 work=$6
rm -rf "$work"
mkdir -p "$work"
failures=0

# options | processor the check holds the file to | expected verdict | reason it names
cases=(
  "-march=pentium4 -mfpmath=sse|i686|fail|SSE or later registers"
  "-march=pentium4 -mfpmath=sse|pentium|fail|SSE or later registers"
  "-march=i686 -mno-sse|i686|pass|"
  "-march=i686 -mno-sse|pentium|fail|not a Pentium instruction"
  "-march=pentium -mno-sse|pentium|pass|"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r options isa expected reason <<<"$entry"
  name="probe$(tr -c 'a-z0-9' _ <<<"$options$isa")"
  # shellcheck disable=SC2086
  if ! "$cc" -O2 $options -m32 -ffreestanding -nostdlib -static -fno-pic -no-pie \
       "$source/instruction_probe.c" -o "$work/$name"; then
    echo "FAIL $options: the probe does not build"; failures=$((failures + 1)); continue
  fi
  out=$(python3 "$checker" instructions --elf --isa "$isa" --objdump "$objdump" --nm "$nm" \
        --program "$work/$name")
  status=$?
  verdict=pass
  [ "$status" -eq 0 ] || verdict=fail
  echo "--- $options, checked for $isa: $verdict (exit code $status)"
  grep -E '^(FAIL|ok  ) |^     ' <<<"$out"
  if [ "$verdict" != "$expected" ]; then
    echo "FAIL expected the check to $expected"; failures=$((failures + 1))
  elif [ -n "$reason" ] && ! grep -q "($reason)" <<<"$out"; then
    echo "FAIL the failure does not name '$reason'"; failures=$((failures + 1))
  else
    echo "ok   the check gives $expected${reason:+, naming '$reason'}"
  fi
done
echo "$failures cases failed"
[ "$failures" -eq 0 ]
