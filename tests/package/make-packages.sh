#!/usr/bin/env bash
# Makes the build's packages with cpack into an empty folder of their own, as
# `cmake --build ... --target package` makes them in the build folder.
# Usage: make-packages.sh OUT_DIR CPACK CPACK_CONFIG [GENERATORS]
set -euo pipefail
out=$1 cpack=$2 config=$3 generators=${4:-}
rm -rf "$out"
mkdir -p "$out"
"$cpack" --config "$config" -B "$out" ${generators:+-G "$generators"}
ls -l "$out"
