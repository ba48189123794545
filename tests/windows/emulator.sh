# Sourced by the scripts that run a Windows program on an emulated processor.
#
# The program's process is Wine's 32-bit loader (the ELF program of the wine32 package, not
# the shell script on the PATH) started by QEMU's user-mode emulator with a processor
# model, so that everything in that process, Wine's code and the program's, executes on
# the model: CPUID answers as the model does, and 3DNow! instructions execute where the
# model has them. WINELOADERNOEXEC keeps the loader from starting itself again natively;
# WINELOADER names it for the processes Wine starts for the program (its services, the
# desktop), which run natively. The Wine server is started natively beforehand.

# Sets the array emulated_wine to the command that runs a Windows program on the processor
# model $1 with the prefix folder $2 (see wine-setup.sh), or prints why it cannot and
# returns 77 (a skipped test) or 1.
emulated_wine_command() {
  local model=$1 loader="" candidate
  if ! command -v qemu-i386 >/dev/null; then
    echo "qemu-i386 not found: install qemu-user (bash scripts/install-deps.sh emulator)" >&2
    return 77
  fi
  for candidate in $(dpkg -L wine32 2>/dev/null | grep '/wine$') /usr/lib/wine/wine \
                   /usr/lib/i386-linux-gnu/wine/wine; do
    # An ELF file of 32 bits: 7f 'E' 'L' 'F' 01.
    if [ -f "$candidate" ] &&
       [ "$(head -c 5 "$candidate" | od -An -tx1 | tr -d ' \n')" = 7f454c4601 ]; then
      loader=$candidate
      break
    fi
  done
  if [ -z "$loader" ]; then
    echo "no 32-bit Wine loader found: install wine32 (bash scripts/install-deps.sh windows)" >&2
    return 77
  fi
  # Wine 10 (Debian 13) runs start.exe in the loader's process, and start.exe starts the
  # program in a new process of the native loader: the program never runs on the model
  # (bench-suite.exe's probe finds no 3DNow!, and a windowed program is never seen).
  local version
  version=$(wine --version 2>/dev/null | sed -n 's/^wine-\([0-9]*\).*/\1/p')
  if [ -n "$version" ] && [ "$version" -ge 10 ]; then
    echo "Wine $version starts the program off the emulated processor (in a process of its" \
         "native loader): no emulated Windows run with this Wine" >&2
    return 77
  fi
  emulated_wine=(env -u LC_ALL WINELOADERNOEXEC=1 "WINELOADER=$loader")
  local line
  while IFS= read -r line; do emulated_wine+=("$line"); done < <(emulated_locale_env "$2") || return 1
  [ ${#emulated_wine[@]} -gt 3 ] || return 1
  emulated_wine+=(qemu-i386 -cpu "$model" "$loader")
}

# Without its preloader (Debian's wine32 has none, and the preloader could not run under
# the emulator anyway) Wine's loader cannot reserve its fixed address ranges before the
# C library maps its own files, and QEMU places those files top-down right below the
# page where Wine then maps its shared user data (0x7ffe0000): the Japanese locale's
# LC_CTYPE file alone (over 600 KB) covers that page, and the process stops with "failed
# to map the shared user data". Wine takes its ANSI code page (932 for the programs'
# texts) from the name of the LC_CTYPE locale only, so the emulated process gets a
# ja_JP.UTF-8 locale of LC_CTYPE alone with the POSIX character classes (22 KB), compiled
# here into DIR/locale-emulated, and the C locale for every other category.
# Prints the environment assignments (one a line), or returns 1.
emulated_locale_env() {
  local dir=$1/locale-emulated
  if [ ! -e "$dir/ja_JP.UTF-8/LC_CTYPE" ]; then
    mkdir -p "$dir"
    printf 'LC_CTYPE\ncopy "POSIX"\nEND LC_CTYPE\n' > "$dir/source"
    # localedef warns about the categories the source leaves out; -c writes it anyway.
    timeout 60 localedef -c -i "$dir/source" -f UTF-8 "$dir/ja_JP.UTF-8" >/dev/null 2>&1 || true
    [ -e "$dir/ja_JP.UTF-8/LC_CTYPE" ] || { echo "could not compile the emulated process's locale" >&2; return 1; }
  fi
  printf 'LOCPATH=%s\nLANG=C\nLC_CTYPE=ja_JP.UTF-8\n' "$dir"
}

# QEMU warns on standard error about the model's features it does not emulate; the lines
# are the emulator's, not the program's.
drop_emulator_warnings() {
  grep -v "^qemu-i386: warning: TCG doesn't support requested feature" || true
}
