#!/usr/bin/env bash
# Debian's package checker on the .deb, with its pedantic and experimental checks and its
# informational tags: prints everything it says and a count of each tag; an error (E:) or a
# warning (W:) fails the test. Skipped (77) without lintian.
# Usage: lintian.sh PACKAGE_DIR
set -uo pipefail
command -v lintian >/dev/null || { echo "lintian not installed (bash scripts/install-deps.sh package)"; exit 77; }
debs=("$1"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: not one .deb in $1"; exit 1; }
# lintian says once that it runs as root; that is the test machine, not the package.
out=$(lintian --pedantic --display-experimental --display-info "${debs[0]}" 2>&1 |
      grep -v '^running with root privileges is not recommended!$')
status=${PIPESTATUS[0]}
echo "$out"
tags=$(grep -E '^[EWIPX]: ' <<<"$out" | sed 's/ \[.*//' | sort | uniq -c)
echo "lintian (exit code $status), tags and how often:"
echo "${tags:-  none}"
if grep -qE '^[EW]: ' <<<"$out"; then echo "FAIL: lintian reports errors or warnings"; exit 1; fi
echo "ok   no error and no warning"
