#!/usr/bin/env bash
# The version against scratch git repositories.
# - cmake/WriteVersion.cmake: the version follows each new commit, also in a worktree (whose
#   .git is a file) and with the branch only in packed-refs; an unchanged version leaves the
#   header untouched (nothing recompiles); a tree that is not a checkout of its own gets the
#   plain project version, even inside another checkout.
# - cmake/Version.cmake in a small project built with Ninja: a program that prints the
#   version shows the new commit after a commit and a build, without configuring again.
# Usage: version-header.sh CMAKE_DIR   (the project's cmake/ folder)
set -uo pipefail
cmake_dir=$1
script=$cmake_dir/WriteVersion.cmake
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then echo "ok   $1: $3"; else echo "FAIL $1: expected '$2', got '$3'"; failures=$((failures + 1)); fi
}
version_of() {  # version_of SOURCE_DIR HEADER: runs the script, prints the version it wrote
  cmake -DSOURCE_DIR="$1" -DPROJECT_VERSION=2.3.4 -DOUTPUT="$2" -DGIT_EXECUTABLE="$(command -v git)" \
    -P "$script" || echo "cmake failed"
  sed -n 's/^#define BENCH_VERSION "\(.*\)"$/\1/p' "$2"
}
short() { git -C "$1" rev-parse --short=7 HEAD; }
commit() {  # commit REPO TEXT
  echo "$2" >"$1/file" && git -C "$1" add file &&
    git -C "$1" -c user.name=test -c user.email=test@example.org commit -qm "$2"
}

repo=$scratch/repo header=$scratch/bench_version.h
git init -q "$repo" && commit "$repo" one
check "first commit" "2.3.4+g$(short "$repo")" "$(version_of "$repo" "$header")"
before=$(stat -c %Y.%y "$header")
sleep 1
check "same commit again" "2.3.4+g$(short "$repo")" "$(version_of "$repo" "$header")"
check "header untouched when the version is unchanged" "$before" "$(stat -c %Y.%y "$header")"
commit "$repo" two
check "next commit" "2.3.4+g$(short "$repo")" "$(version_of "$repo" "$header")"

# The branch only in packed-refs, then a commit that writes it loose again.
git -C "$repo" pack-refs --all
commit "$repo" three
check "commit after pack-refs" "2.3.4+g$(short "$repo")" "$(version_of "$repo" "$header")"

# A worktree: .git is a file naming the repository's folder for it.
git -C "$repo" worktree add -q -b other "$scratch/worktree"
commit "$scratch/worktree" four
[ -f "$scratch/worktree/.git" ] || { echo "FAIL the worktree's .git is not a file"; failures=$((failures + 1)); }
check "commit in a worktree" "2.3.4+g$(short "$scratch/worktree")" \
  "$(version_of "$scratch/worktree" "$scratch/worktree.h")"

# Sources without a .git of their own, unpacked inside the checkout: no commit.
mkdir -p "$repo/unpacked"
check "archive inside another checkout" "2.3.4" "$(version_of "$repo/unpacked" "$scratch/unpacked.h")"
mkdir -p "$scratch/plain"
check "no checkout at all" "2.3.4" "$(version_of "$scratch/plain" "$scratch/plain.h")"

# The build: configured once, then built after each commit.
project=$scratch/project
git init -q "$project"
mkdir -p "$project/cmake"
cp "$cmake_dir/Version.cmake" "$cmake_dir/WriteVersion.cmake" "$project/cmake/"
cat >"$project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(version_check VERSION 2.3.4 LANGUAGES C)
include(cmake/Version.cmake)
add_executable(print_version main.c)
target_link_libraries(print_version PRIVATE bench_version)
CMAKE
printf '#include <stdio.h>\n#include "bench_version.h"\nint main(void) { puts(BENCH_VERSION); return 0; }\n' \
  >"$project/main.c"
echo build/ >"$project/.gitignore"
commit "$project" one
if cmake -S "$project" -B "$project/build" -G Ninja >"$scratch/configure.log" 2>&1 &&
   cmake --build "$project/build" >"$scratch/build.log" 2>&1; then
  check "built program" "2.3.4+g$(short "$project")" "$("$project/build/print_version")"
  commit "$project" two
  cmake --build "$project/build" >"$scratch/build.log" 2>&1 || cat "$scratch/build.log"
  check "built program after a commit, not configured again" "2.3.4+g$(short "$project")" \
    "$("$project/build/print_version")"
  grep -q "Re-running CMake" "$scratch/build.log" &&
    { echo "FAIL the build configured again"; failures=$((failures + 1)); }
else
  cat "$scratch/configure.log" "$scratch/build.log"
  echo "FAIL the small project did not build"; failures=$((failures + 1))
fi

echo "$failures checks failed"
[ "$failures" -eq 0 ]
