#!/usr/bin/env bash
# Installs the Debian package on this machine as a person would (apt-get install ./FILE.deb),
# runs the installed bench-suite (--version, a short run) and one installed program headless,
# removes the package with its configuration (apt-get purge) and checks that none of its
# files and folders is left. Installing changes the machine, so the test runs only as root
# inside the test command (BENCH_PACKAGE_INSTALL_TEST=1, set by scripts/run-tests.sh), and
# never where the package is installed already; otherwise it is skipped (77). Whatever
# happens, the package is purged again before the script ends, with every package its
# install added to the machine, so that the machine keeps exactly the packages it had.
# Usage: deb-install.sh PACKAGE_DIR bench_version.h HEADLESS_SH
set -uo pipefail
dir=$1 header=$2 headless=$3
package=fractal-bench

[ "${BENCH_PACKAGE_INSTALL_TEST:-}" = 1 ] ||
  { echo "skipped: installs a package system-wide; only inside the test command (BENCH_PACKAGE_INSTALL_TEST=1)"; exit 77; }
[ "$(id -u)" -eq 0 ] || { echo "skipped: installing a package needs root"; exit 77; }
command -v apt-get >/dev/null || { echo "skipped: no apt-get"; exit 77; }
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'installed'; then
  echo "skipped: $package is installed on this machine already; the test leaves it alone"; exit 77
fi
debs=("$dir"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: not one .deb in $dir"; exit 1; }
deb=$(basename "${debs[0]}")
version=$(sed -n 's/^#define BENCH_VERSION "\(.*\)"$/\1/p' "$header")

work=$(mktemp -d)
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -q)
# The machine's packages before the test: what the install pulls in besides the package
# (its libraries, where they were missing) is removed again, and nothing else.
installed_packages() {
  dpkg-query -W -f='${Package}:${Architecture} ${db:Status-Status}\n' | awk '$2 == "installed" { print $1 }' | sort
}
installed_packages >"$work/before.txt"
installed=0
purge() {
  if [ "$installed" = 1 ]; then
    "${apt[@]}" purge "$package" >"$work/purge.log" 2>&1 || cat "$work/purge.log"
    local added
    mapfile -t added < <(installed_packages | comm -13 "$work/before.txt" -)
    if [ ${#added[@]} -gt 0 ]; then
      echo "removing what the install added: ${added[*]}"
      "${apt[@]}" purge "${added[@]}" >>"$work/purge.log" 2>&1 || cat "$work/purge.log"
    fi
    installed=0
  fi
}
trap 'purge; rm -rf "$work"' EXIT
failures=0
check() {  # check WHAT COMMAND...
  local what=$1; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

# Another developer's apt may hold the lock for a while: apt waits for it (Lock::Timeout).
installed=1
(cd "$dir" && "${apt[@]}" install --no-install-recommends "./$deb") >"$work/install.log" 2>&1
status=$?
check "apt-get install ./$deb (exit code $status)" test "$status" -eq 0
[ "$status" -eq 0 ] || { tail -n 20 "$work/install.log"; exit 1; }
files=$(dpkg-query -L "$package")
echo "installed files:"
while IFS= read -r f; do [ -f "$f" ] && echo "  $f $(stat -c %s "$f") bytes"; done <<<"$files"

suite=$(command -v bench-suite)
check "bench-suite on the PATH is the package's: $suite" test "$suite" = /usr/bin/bench-suite
out=$(bench-suite --version 2>&1)
check "installed bench-suite --version: $out" test "$out" = "bench-suite $version"
(cd "$work" && bench-suite --kernels x87a --regions whole --runs 1 --warmup 0 --json r.json) \
  >"$work/run.log" 2>&1
status=$?
check "installed bench-suite, short run (exit code $status)" test "$status" -eq 0
check "its JSON records the version" grep -q "\"suite_version\": \"$version\"" "$work/r.json"
check "an installed program, headless" bash "$headless" offscreen /usr/libexec/fractal-bench/bench-x87a-whole
# Minimal system images tell dpkg to leave out manual pages (path-exclude).
if grep -qsE '^path-exclude[= ]+/usr/share/man' /etc/dpkg/dpkg.cfg /etc/dpkg/dpkg.cfg.d/*; then
  echo "note: dpkg leaves out manual pages on this machine (path-exclude): not looked for"
else
  check "man finds the manual page" test "$(man -w bench-suite 2>/dev/null)" = /usr/share/man/man1/bench-suite.1.gz
fi

purge
left=()
while IFS= read -r f; do
  # Folders every system has (/usr, /usr/bin ...) stay; the package's own must go.
  case "$f" in /. | /usr | /usr/bin | /usr/libexec | /usr/share | /usr/share/doc | /usr/share/man | /usr/share/man/man1) continue ;; esac
  [ -e "$f" ] || [ -L "$f" ] && left+=("$f")
done <<<"$files"
check "nothing of the package left after apt-get purge${left:+: ${left[*]}}" test ${#left[@]} -eq 0
check "dpkg knows the package no more" \
  bash -c "! dpkg-query -W -f='\${Status}' $package 2>/dev/null | grep -q installed"
check "no bench-suite on the PATH" bash -c '! command -v bench-suite >/dev/null'
same_packages() { installed_packages | cmp -s "$work/before.txt" -; }
check "the machine has exactly the packages it had before" same_packages
echo "$failures checks failed"
[ "$failures" -eq 0 ]
