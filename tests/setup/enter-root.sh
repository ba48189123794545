#!/usr/bin/env bash
# Runs as the first process of a new mount and PID namespace (see debian_root_run): mounts
# what a command in ROOT needs, runs it there with chroot in a clean environment, and
# unmounts again. The mounts are private to the namespace and end with it in any case.
# Usage: enter-root.sh ROOT CACHE COMMAND
root=$1 cache=$2 command=$3
unmount() {
  umount "$root/var/cache/apt/archives" 2>/dev/null
  umount "$root/dev/pts" 2>/dev/null
  umount "$root/dev" "$root/proc" 2>/dev/null
}
mount -t proc proc "$root/proc" || exit 125
mount --bind /dev "$root/dev" || { unmount; exit 125; }
# A pseudo-terminal instance of its own, where dpkg logs what it runs.
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts" 2>/dev/null
mount --bind "$cache" "$root/var/cache/apt/archives" || { unmount; exit 125; }

chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  /bin/bash -c "$command" &
# The first process of a namespace gets only the signals it handles: on SIGTERM it ends
# every other process of the namespace, then itself.
trap 'kill -KILL -1 2>/dev/null; wait; unmount; exit 143' TERM HUP
status=0
wait $! || status=$?
unmount
exit $status
