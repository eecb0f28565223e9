#!/bin/bash
# Runs a command inside an unpacked Debian 13 root (scripts/debian13-root.sh), as root, with a
# clean environment (C.UTF-8; prefix `env NAME=VALUE` for more). The root gets its own /proc,
# /dev/shm and /dev/pts in a mount namespace of its own, so the mounts go with the command
# however it ends; --offline adds a network namespace of its own: no network, and the root's X
# server neither meets nor is confused with one of this machine's. --bind DIR shows this
# machine's folder DIR at the same path inside (for a build whose paths hold on both sides),
# --chdir DIR runs the command there.
#
# Usage: debian13-enter.sh [--offline] [--bind DIR]... [--chdir DIR] ROOT COMMAND [ARG...]
set -euo pipefail

if [ "${1:-}" = --inside ]; then
    root=$2 chdir=$3 binds=$4
    shift 4
    trap 'umount "$root/dev/pts" "$root/dev/shm" "$root/proc" 2>/dev/null || true' EXIT
    # The root a mount point of its own, so that inside it a mount namespace can be made again
    # (unshare's private propagation of /): a Debian 13 root in the root, as make test makes.
    mount --bind "$root" "$root"
    mount --bind /proc "$root/proc"
    mount -t tmpfs -o mode=1777,size=256m tmpfs "$root/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
    while IFS= read -r dir; do
        [ -n "$dir" ] || continue
        mkdir -p "$root$dir"
        mount --rbind "$dir" "$root$dir"
    done <<<"$binds"
    chroot "$root" /usr/bin/env -i --chdir="$chdir" PATH=/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
    exit
fi

namespaces=(--mount)
chdir=/
binds=""
while [ $# -gt 0 ]; do
    case $1 in
    --offline) namespaces+=(--net) ;;
    --bind) binds+=$(realpath -e "$2")$'\n' && shift ;;
    --chdir) chdir=$2 && shift ;;
    *) break ;;
    esac
    shift
done
root=$1
shift
exec unshare "${namespaces[@]}" --propagation private "$0" --inside "$root" "$chdir" "$binds" "$@"
