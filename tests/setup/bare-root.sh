#!/usr/bin/env bash
# Tries the README's first command as a newcomer meets it: a clone of this tree in a
# minimal Debian root (apt, bash and git, nothing else), `bash scripts/run-main.sh` with a
# short run, and the suite's table on its output. The clone holds the tracked files as they
# stand, uncommitted changes included. Each run starts from a copy of the kept bare root;
# apt's downloads are kept beside it. Skips (77) where no root can be made here.
# RELEASE (a Debian code name) picks a release other than the host's.
# Usage: bare-root.sh SOURCE_DIR WORK_DIR [RELEASE]
set -euo pipefail
src=$1 work=$2 release=${3:-}
. "$(dirname "$0")/debian-root.sh"

if why=$(debian_root_unavailable); then echo "skipped: $why"; exit 77; fi
git -C "$src" rev-parse --git-dir >/dev/null 2>&1 || { echo "skipped: $src is not a git checkout"; exit 77; }

mkdir -p "$work"
work=$(realpath "$work")
arch=$(dpkg --print-architecture)
debian_root_fresh "$work" "$arch" "$release"
echo "Debian $(. "$root/etc/os-release" && echo "$VERSION_ID ($VERSION_CODENAME)")"
git clone -q --no-hardlinks "$src" "$root/src"
git -C "$src" diff --binary HEAD | git -C "$root/src" apply --allow-empty
echo "clone of $(git -C "$src" rev-parse --short HEAD) (with uncommitted changes applied)"

start=$SECONDS
status=0
debian_root_run "$root" "$work/apt-archives-$arch" \
  'cd /src && bash scripts/run-main.sh --runs 1 --warmup 0 --kernels x87a --regions whole' \
  >"$work/run-main.log" 2>&1 || status=$?
echo "run-main.sh exited $status after $((SECONDS - start)) s"

# What the command installed on the bare root, by package name.
comm -13 <(dpkg-query --admindir="$work/bare-$arch/var/lib/dpkg" -W -f='${Package}\n' | sort) \
         <(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Package}\n' | sort) >"$work/installed.txt"
echo "packages installed on the bare root: $(wc -l <"$work/installed.txt") (list: installed.txt)"

if [ "$status" -ne 0 ]; then
  echo "FAIL: bash scripts/run-main.sh in a bare root exited $status; the end of its output:"
  tail -n 25 "$work/run-main.log"
  exit 1
fi
# The table: its header and the one program's row with a time.
if ! grep -qE '^ *program ' "$work/run-main.log" ||
   ! grep -qE '^ *bench-x87a-whole +[0-9]+\.[0-9]+' "$work/run-main.log"; then
  echo "FAIL: no table with bench-x87a-whole's time on the output:"
  tail -n 25 "$work/run-main.log"
  exit 1
fi
echo "ok   the suite's table came out in a bare root:"
grep -E '^ *(program|bench-)' "$work/run-main.log"
