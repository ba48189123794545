#!/usr/bin/env bash
# The Debian package of a build for another architecture of this machine's kernel (the
# i386 package on x86-64) in a minimal Debian root of that architecture, made with
# mmdebstrap from this machine's package sources: deb-install.sh runs there as root, so
# apt installs the package with its dependencies from the archive, the installed
# bench-suite runs (--version, a short run) and one installed program headless, and apt
# purges it again, leaving nothing. Each run starts from a copy of the kept bare root;
# apt's downloads are kept beside it. Skips (77) where no root can be made here.
# Usage: deb-in-root.sh ARCH PACKAGE_DIR bench_version.h WORK_DIR
set -euo pipefail
arch=$1 dir=$2 header=$3 work=$4
here=$(dirname "$(realpath "$0")")
. "$here/../setup/debian-root.sh"

if why=$(debian_root_unavailable); then echo "skipped: $why"; exit 77; fi
debs=("$dir"/*_"$arch".deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: not one ${arch} .deb in $dir"; exit 1; }

mkdir -p "$work"
work=$(realpath "$work")
debian_root_fresh "$work" "$arch"
echo "root: dpkg for $(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Architecture}' dpkg)" \
  "($(file -b "$root/usr/bin/dpkg" | cut -d, -f1-2))"
mkdir -p "$root/check/packages"
cp "${debs[0]}" "$root/check/packages/"
cp "$header" "$here/deb-install.sh" "$here/../shell/headless.sh" "$root/check/"

start=$SECONDS
status=0
debian_root_run "$root" "$work/apt-archives-$arch" \
  "apt-get -q update >/check/update.log 2>&1 || { tail -n 5 /check/update.log; exit 1; }
   BENCH_PACKAGE_INSTALL_TEST=1 bash /check/deb-install.sh /check/packages /check/$(basename "$header") /check/headless.sh" ||
  status=$?
echo "in the $arch root: exit code $status after $((SECONDS - start)) s"
[ "$status" -eq 0 ] || { echo "FAIL: the package's checks failed in the $arch root"; exit 1; }
