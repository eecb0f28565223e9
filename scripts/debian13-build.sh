#!/bin/bash
# The whole of `make test` as a newcomer on Debian 13 runs it: in a fresh Debian 13 root (apt,
# make, git, ca-certificates and sudo; scripts/debian13-root.sh --fresh) in build-debian13/, a
# fresh clone of this repository's HEAD (what is not committed is left out) runs `make test`
# as root with an empty cache: the packages the scripts install, the Linux build and its tests
# under Qt 6.8, the Debian 13 package test, the sanitized tests, the fuzz smoke run, the
# benchmarks, and the Windows build from an empty cache with its tests under Debian 13's Wine.
#
# Needs root and the network (apt). The root's mounts live in a mount namespace of its own
# (scripts/debian13-enter.sh); nothing outside build-debian13/ is written but the cached root.
#
#   VANTRELIX_JOBS  parallel jobs for the builds and tests (default: all processors)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
jobs=${VANTRELIX_JOBS:-$(nproc)}
tarball=$("$here/scripts/debian13-root.sh" --fresh)
work=$here/build-debian13
root=$work/root

start=$(date +%s)
# --one-file-system: should a mount have outlived its namespace, rm does not go into it.
trap 'rm -rf --one-file-system "$root"' EXIT
rm -rf --one-file-system "$root"
mkdir -p "$root"
tar -xf "$tarball" -C "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
git clone --quiet --no-local "$here" "$root/src"
echo "debian13-build: $(git -C "$root/src" log -1 --format='%h %s')"

"$here/scripts/debian13-enter.sh" --chdir /src "$root" env -u LANG CI=true \
    /bin/bash -euxc "apt-get update -qq && time make test JOBS=$jobs"
echo "debian13-build: passed in $(($(date +%s) - start)) s with $jobs jobs"
