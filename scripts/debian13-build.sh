#!/bin/bash
# Builds and tests the program from source on Debian 13, as a Debian 13 user would with the
# README's commands: in a copy of the cached Debian 13 root (scripts/debian13-root.sh) in
# build-debian13/, the tracked files of this tree are copied in, scripts/install-deps.sh installs
# what `make run` and `make test` need from Debian 13's archive, and the Linux build, its tests
# (Qt 6.8), the ASan storage tests and the fuzz smoke run pass. The Windows cross-build stays on
# the Debian 12 machine, and the Debian 13 package test is the host's own.
#
# Needs root and the network (apt). The root's mounts live in a mount namespace of its own
# (scripts/debian13-enter.sh); nothing outside build-debian13/ is written.
#
#   VANTRELIX_JOBS  parallel jobs for the builds (default: all processors)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
jobs=${VANTRELIX_JOBS:-$(nproc)}
tarball=$("$here/scripts/debian13-root.sh")
work=$here/build-debian13
root=$work/root

start=$(date +%s)
# --one-file-system: should a mount have outlived its namespace, rm does not go into it.
trap 'rm -rf --one-file-system "$root"' EXIT
rm -rf --one-file-system "$root"
mkdir -p "$root"
tar -xf "$tarball" -C "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir "$root/src"
(cd "$here" && git ls-files -z | tar --null -T - -c) | tar -x -C "$root/src"

"$here/scripts/debian13-enter.sh" "$root" env CMAKE_BUILD_PARALLEL_LEVEL="$jobs" \
    /bin/bash -euxc '
    cd /src
    apt-get update -qq
    scripts/install-deps.sh build
    scripts/install-deps.sh test
    dpkg-query -W -f="\${Package} \${Version}\n" qt6-base-dev libicu-dev cmake g++ clang
    cmake --preset release
    cmake --build --preset release
    ctest --preset release -j"$CMAKE_BUILD_PARALLEL_LEVEL" -E debian13_package
    cmake --preset asan
    cmake --build --preset asan --target storage_tests
    ctest --preset asan
    cmake --preset fuzz
    cmake --build --preset fuzz --target page_reader_fuzzer
    ctest --preset fuzz'
echo "debian13-build: passed in $(($(date +%s) - start)) s with $jobs jobs"
