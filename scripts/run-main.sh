#!/usr/bin/env bash
# Installs what bench-suite needs to build (a compiler, CMake, Ninja and stb's PNG writer;
# not SDL2, which only the eight programs need), builds it, and runs it: every kernel this
# processor can execute, on both regions. Arguments go to bench-suite.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh build
cmake --preset suite >/dev/null
cmake --build --preset suite -j "$(nproc)"
exec ./build/suite/suite/bench-suite "$@"
