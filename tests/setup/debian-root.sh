# Minimal Debian roots for the tests that try the project on a bare system (sourced).
# A root is made once with mmdebstrap from this machine's own package sources and kept
# under the build folder. It is entered with chroot inside a private mount and PID
# namespace: the mounts it needs (/proc, /dev, the download cache) exist only in that
# namespace, so none of them can outlive the command, even when the test is killed, and
# none of them is ever visible on the host.

# Prints why no root can be made or entered here, and fails; prints nothing where one can.
debian_root_unavailable() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "making and entering a Debian root needs root"
  elif ! command -v mmdebstrap >/dev/null; then
    echo "mmdebstrap is not installed (bash scripts/install-deps.sh roots)"
  elif ! unshare --mount --propagation private --pid --fork --kill-child true 2>/dev/null; then
    echo "this machine allows no new mount and PID namespaces"
  elif [ -z "$(debian_root_sources)" ]; then
    echo "this machine has no Debian package source that a bare root could use"
  else
    return 1
  fi
  return 0
}

# The host's apt source files that a bare root can use: the enabled ones whose entries name
# no key or Debian's archive keyring (a third party's key is missing in a bare root).
debian_root_sources() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    grep -qE '^[[:space:]]*(deb[[:space:]]|Types:)' "$f" || continue
    if grep -ioE 'signed-by[=:][[:space:]]*[^][:space:]]+' "$f" | grep -qv debian-archive-keyring; then
      continue
    fi
    echo "$f"
  done
}

# debian_root_make DIR ARCH LOG [RELEASE]: makes a minbase root with git in DIR (kept: a
# complete root is reused as it is), for ARCH and the host's release, from the host's
# sources and with its settings for reaching them (proxies, archive validity). Another
# RELEASE (a code name) comes from Debian's mirror, or from $BENCH_DEBIAN_MIRROR where set.
# mmdebstrap's output goes to LOG.
debian_root_make() {
  local dir=$1 arch=$2 log=$3 release=${4:-} codename
  [ -f "$dir/.bench-root-complete" ] && return 0
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || [ -n "$release" ] || { echo "the host's release has no code name" >"$log"; return 1; }
  mkdir -p "$(dirname "$dir")"
  rm -rf "$dir" "$dir.new"
  apt-config dump | grep -E '^Acquire::((https?|ftp)::Proxy|Check-Valid-Until|Check-Date) ' \
    >"$dir.aptopt" || true
  local sources
  if [ -z "$release" ] || [ "$release" = "$codename" ]; then
    release=$codename
    mapfile -t sources < <(debian_root_sources)
  else
    sources=("${BENCH_DEBIAN_MIRROR:-http://deb.debian.org/debian}")
  fi
  if ! unshare --mount --propagation private --pid --fork --kill-child -- \
         mmdebstrap --variant=minbase --arch="$arch" --include=git --aptopt="$dir.aptopt" \
         "$release" "$dir.new" "${sources[@]}" >"$log" 2>&1; then
    rm -rf "$dir.new"
    return 1
  fi
  touch "$dir.new/.bench-root-complete"
  mv "$dir.new" "$dir"
}

# debian_root_fresh WORK ARCH [RELEASE]: sets $root to a fresh copy, WORK/root-ARCH, of the
# kept bare root of ARCH (made first where there is none; of RELEASE where given, else of
# the host's). Where no root can be made the script exits 77 with the reason; at its end it
# fails if a mount below the root is still seen.
debian_root_fresh() {
  local work=$1 arch=$2 release=${3:-} start=$SECONDS
  if ! debian_root_make "$work/bare-$arch" "$arch" "$work/mmdebstrap-$arch.log" "$release"; then
    echo "skipped: no ${release:+$release }$arch Debian root could be made:"
    tail -n 5 "$work/mmdebstrap-$arch.log"
    exit 77
  fi
  echo "bare $arch root ready after $((SECONDS - start)) s"
  root="$work/root-$arch"
  trap 'debian_root_no_mounts_left "$root"' EXIT
  rm -rf "$root"
  cp -a "$work/bare-$arch" "$root"
}

debian_root_no_mounts_left() {
  local left
  left=$(debian_root_mounts "$1")
  [ -z "$left" ] || { echo "FAIL: mounts left behind: $left"; exit 1; }
}

# Lists the mounts at or below DIR that this mount namespace sees (none, after a run).
debian_root_mounts() {
  awk -v d="$(realpath "$1")" '$5 == d || index($5, d "/") == 1 { print $5 }' /proc/self/mountinfo
}

# debian_root_run ROOT CACHE COMMAND: runs the bash command line COMMAND as root in ROOT,
# in a clean environment, with a fresh /proc, the host's /dev and DNS set-up, and CACHE as
# apt's download folder (so that a second run downloads nothing). Returns COMMAND's status;
# when the command is interrupted, the caller exits 130.
debian_root_run() {
  local root=$1 cache=$2 command=$3 pid status=0
  mkdir -p "$cache"
  cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
  unshare --mount --propagation private --pid --fork --kill-child -- \
    bash "${BASH_SOURCE[0]%/*}/enter-root.sh" "$root" "$cache" "$command" &
  pid=$!
  # unshare ignores interrupts and the namespace's first process takes only the signals it
  # handles (SIGTERM): an interrupt here is passed on to it as SIGTERM.
  trap "pkill -TERM -P $pid" INT TERM HUP
  wait "$pid" || status=$?
  while kill -0 "$pid" 2>/dev/null; do wait "$pid" || status=$?; done
  trap - INT TERM HUP
  # SIGTERM ended the namespace: the command was interrupted, and so is the caller.
  [ "$status" -ne 143 ] || { echo "interrupted"; exit 130; }
  return "$status"
}
