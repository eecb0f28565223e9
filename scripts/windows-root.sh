#!/bin/bash
# Makes, once, the Debian 13 (trixie) root in which the Windows build runs: the cached Debian 13
# root (scripts/debian13-root.sh) unpacked into the cache folder, with Debian 13's mingw-w64, the
# Qt 6.8 host tools (moc, rcc, uic, lrelease), ICU 76's data tools and what the installer and zip
# are made with. So the Windows build is the same, Qt 6.8 and GCC 14, whatever Debian this
# machine runs. Prints the root's path on standard output (all else goes to standard error).
#
# The root's name is a hash of the Debian 13 tarball's name (itself a hash) and this script
# (which holds the package list); a re-run with nothing changed takes a second. Needs root and,
# the first time, the network. Exit status 77: it cannot be made here (the reason is printed).
#
#   VANTRELIX_CACHE_DIR  cache root (default ${XDG_CACHE_HOME:-~/.cache}/vantrelix)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache_root=${VANTRELIX_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vantrelix}

log() { echo "windows-root: $*" >&2; }

# dpkg-dev: apt-get source unpacks with dpkg-source. qt6-tools-dev and qt6-l10n-tools: the
# translations' lrelease; qt6-base-dev: the icon's host tool (Qt Gui on this side).
packages="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev dpkg-dev cmake ninja-build make g++ perl python3 xz-utils
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-l10n-tools qt6-translations-l10n icu-devtools
  nsis icoutils zip osslsigncode"

tarball=$("$here/debian13-root.sh")
key=$({
    basename "$tarball"
    cat "$0"
} | sha256sum | cut -c1-16)
root=$cache_root/windows-root-$key

exec 9>"$root.lock"
flock 9
if [ -f "$root.complete" ]; then
    log "cached: $root"
    echo "$root"
    exit 0
fi

start=$(date +%s)
rm -rf --one-file-system "$root"
mkdir -p "$root"
tar -xf "$tarball" -C "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# shellcheck disable=SC2086
"$here/debian13-enter.sh" "$root" /bin/sh -euc '
    apt-get -o DPkg::Lock::Timeout=900 update -qq
    apt-get -o DPkg::Lock::Timeout=900 install -y -qq -o Dpkg::Use-Pty=0 \
        --no-install-recommends "$@" >/dev/null
    apt-get clean' sh $packages >&2
touch "$root.complete"
log "made in $(($(date +%s) - start)) s: $root ($(du -sm "$root" | cut -f1) MB)"
echo "$root"
