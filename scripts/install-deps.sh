#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and only those missing.
# Usage: install-deps.sh [group ...]    (default: every group)
set -euo pipefail

groups=("$@")
[ ${#groups[@]} -gt 0 ] ||
  groups=(build display test-libs desktop-tests emulator tools browser windows package fuzz roots linux-i686)

packages=()
for group in "${groups[@]}"; do
  case "$group" in
    # bench-suite: the compiler and build tools, and stb_image_write for its PNG pictures
    # (the same encoder on Linux and Windows)
    build) packages+=(cmake ninja-build g++ libstb-dev) ;;
    # The eight Linux programs, to build and to run: SDL2, SDL_ttf, Xlib, fontconfig and a
    # font with Japanese glyphs for their boxes
    display) packages+=(libsdl2-dev libsdl2-ttf-dev libx11-dev libfontconfig-dev fontconfig fonts-ipafont-gothic) ;;
    # The test programs and benchmarks: GoogleTest, Google Benchmark, and libpng, which reads
    # the suite's pictures back
    test-libs) packages+=(libgtest-dev libbenchmark-dev libpng-dev) ;;
    # The desktops the programs are tried on: Xvfb and the dummy X driver (mode switches),
    # openbox as the window manager, weston with XWayland as the Wayland desktop, and the X
    # tools that type, look and take screenshots
    desktop-tests) packages+=(xvfb xserver-xorg-core xserver-xorg-video-dummy openbox xdotool x11-apps x11-utils x11-xserver-utils weston xwayland) ;;
    # qemu-user runs x86-64 and i386 programs (among them Wine's loader with a Windows
    # program) on a modelled processor that has 3DNow!
    emulator) packages+=(qemu-user) ;;
    # gdb stops bench-suite in the middle of a write for the interrupt test; valgrind runs
    # a program through under memory checks; Python runs the checks of the Windows runs
    # and of the merge (its csv module reads the CSV back)
    tools) packages+=(gdb valgrind python3 python3-jsonschema) ;;
    # bench-suite's HTML pages are looked at in real browsers: Chromium, and NetSurf on Xvfb,
    # which has no SVG or script, as the Internet Explorer 5 the pages are made for
    browser) packages+=(chromium netsurf-gtk xvfb xauth imagemagick) ;;
    # The 32-bit Windows build and Wine to run it
    windows) packages+=(g++-mingw-w64-i686 libstb-dev wine wine32 xvfb xdotool x11-apps imagemagick locales fonts-ipafont-gothic)
      # wine32 is an i386 package: register that architecture before the package lists are read
      dpkg --print-foreign-architectures | grep -qx i386 || $([ "$(id -u)" -eq 0 ] || echo sudo) dpkg --add-architecture i386 ;;
    # The packages (--target package): dpkg-shlibdeps (dpkg-dev, file) for the Debian
    # package's dependencies, help2man for the suite's manual page; their tests read them
    # with man, readelf (binutils) and Python, and run lintian on the .deb
    package) packages+=(dpkg-dev file help2man binutils man-db python3 lintian) ;;
    # The 32-bit Linux build (preset linux-i686): Debian's i686 cross compiler, the i386
    # forms of the libraries the programs link, musl's i386 C library for the static
    # bench-suite, and QEMU for its tests on emulated processors (the test of the i386
    # package in a 32-bit Debian root takes mmdebstrap from the roots group; for a root of
    # another architecture it needs arch-test)
    linux-i686) packages+=(g++-i686-linux-gnu libsdl2-dev:i386 libsdl2-ttf-dev:i386 libfontconfig-dev:i386 libx11-dev:i386 musl-dev:i386 qemu-user libstb-dev arch-test)
      # the :i386 packages need that architecture registered before the package lists are read
      dpkg --print-foreign-architectures | grep -qx i386 || $([ "$(id -u)" -eq 0 ] || echo sudo) dpkg --add-architecture i386 ;;
    # The fuzz targets of bench-suite's readers: clang with libFuzzer and the sanitizers
    fuzz) packages+=(clang libclang-rt-dev libstb-dev) ;;
    # Minimal Debian roots, in which the tests try the README's first command on a bare system
    roots) packages+=(mmdebstrap) ;;
    *) echo "install-deps.sh: unknown group '$group'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}" >&2
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
