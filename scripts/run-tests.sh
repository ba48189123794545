#!/usr/bin/env bash
# Installs what the tests need, builds with assembly and with portable kernels, for 32-bit
# Windows, for 32-bit Linux and the statically linked 32-bit suite, and runs
# every test of each build, then the fuzz targets of bench-suite briefly.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# The test command may install the Debian package it makes, run it and remove it again
# (tests/package/deb-install.sh; only as root).
export BENCH_PACKAGE_INSTALL_TEST=1
jobs=$(nproc)
status=0
for preset in native portable windows-i686 linux-i686 linux-i586-static; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs" || status=1
done
# bench-suite's fuzz targets: every kept input, then a few seconds of fuzzing each.
bash scripts/fuzz.sh 15 || status=1
exit $status
