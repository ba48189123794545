#!/usr/bin/env bash
# Prepares a Wine prefix for running the 32-bit Windows programs without anyone at the
# keyboard: a 32-bit prefix created non-interactively, a virtual desktop of 640 x 480
# (so that DirectDraw can take a 640 x 480 mode under any X server), and the Japanese
# locale that the programs' code page 932 texts need, compiled into a folder of the
# prefix's own so that nothing outside it is changed.
# Usage: wine-setup.sh PREFIX_DIR
# Prints the environment to use (one NAME=value a line) for wine-env.sh to read back.
set -euo pipefail

prefix=${1:?usage: wine-setup.sh PREFIX_DIR}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)

for tool in wine wineboot wineserver localedef; do
  command -v "$tool" >/dev/null || { echo "wine-setup.sh: $tool not found (bash scripts/install-deps.sh windows)" >&2; exit 1; }
done

# ja_JP.UTF-8 from the locales package's sources; LOCPATH points glibc (and so Wine) at it.
locales="$prefix/locale"
if [ ! -e "$locales/ja_JP.UTF-8/LC_CTYPE" ]; then
  mkdir -p "$locales"
  # localedef exits 1 for mere warnings; the compiled locale is what counts.
  timeout 120 localedef -i ja_JP -f UTF-8 "$locales/ja_JP.UTF-8" || true
  [ -e "$locales/ja_JP.UTF-8/LC_CTYPE" ] || { echo "wine-setup.sh: could not compile ja_JP.UTF-8" >&2; exit 1; }
fi

export WINEPREFIX="$prefix/wine" WINEARCH=win32 WINEDEBUG=-all
# Wine's processes run in the Japanese locale (this shell does not need it).
jp=(env LOCPATH="$locales" LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8)
# No Mono or Gecko: without them wineboot asks nobody whether to install them.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY

if [ ! -e "$WINEPREFIX/system.reg" ]; then
  timeout 180 "${jp[@]}" wineboot -i </dev/null
fi

# Every window of every program in this prefix lives in one 640 x 480 virtual desktop,
# also when a program is started directly (which is what passes its exit code on).
timeout 60 "${jp[@]}" wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Bench /f </dev/null >/dev/null
timeout 60 "${jp[@]}" wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Bench /d 640x480 /f </dev/null >/dev/null
# X11 alone: the programs draw through an X server. A Wine that would also try Wayland
# (Wine 10, Debian 13) writes an error for every program started without one.
timeout 60 "${jp[@]}" wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f </dev/null >/dev/null
# The registry reaches the programs once the server that holds it has written it out and
# a new one has started.
timeout 60 wineserver -k || true
timeout 60 wineserver -w || true

printf 'WINEPREFIX=%s\nWINEARCH=win32\nLOCPATH=%s\nLANG=ja_JP.UTF-8\nLC_ALL=ja_JP.UTF-8\nWINEDLLOVERRIDES=mscoree,mshtml=\n' \
  "$WINEPREFIX" "$locales" > "$prefix/env"
echo "wine-setup.sh: prefix ready in $WINEPREFIX" >&2
