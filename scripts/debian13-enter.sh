#!/bin/bash
# Runs a command inside an unpacked Debian 13 root (scripts/debian13-root.sh), as root, with a
# clean environment (C.UTF-8; prefix `env NAME=VALUE` for more). The root gets its own /proc,
# /dev/shm and /dev/pts in a mount namespace of its own, so the mounts go with the command
# however it ends; --offline adds a network namespace of its own: no network, and the root's X
# server neither meets nor is confused with one of this machine's.
#
# Usage: debian13-enter.sh [--offline] ROOT COMMAND [ARG...]
set -euo pipefail

if [ "${1:-}" = --inside ]; then
    root=$2
    shift 2
    trap 'umount "$root/dev/pts" "$root/dev/shm" "$root/proc" 2>/dev/null || true' EXIT
    mount --bind /proc "$root/proc"
    mount -t tmpfs -o mode=1777,size=256m tmpfs "$root/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
    exit
fi

namespaces=(--mount)
if [ "${1:-}" = --offline ]; then
    namespaces+=(--net)
    shift
fi
root=$1
shift
exec unshare "${namespaces[@]}" --propagation private "$0" --inside "$root" "$@"
