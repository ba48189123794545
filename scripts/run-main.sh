#!/usr/bin/env bash
# Installs what the build needs, builds, and runs the benchmark suite: every kernel this
# processor can execute, on both regions. Arguments go to bench-suite.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh build png
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target bench-suite
exec ./build/native/suite/bench-suite "$@"
