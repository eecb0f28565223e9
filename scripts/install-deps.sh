#!/bin/sh
# Installs the Debian packages that a build ("build") or a build plus its tests ("test") needs.
# Only missing packages are installed; as root apt-get is called directly, otherwise via sudo.
set -eu

build_pkgs="make cmake ninja-build g++ pkg-config qt6-base-dev libicu-dev fonts-ipafont-gothic"
test_pkgs="$build_pkgs python3 xvfb xauth xdotool xclip x11-apps imagemagick desktop-file-utils appstream libsm-dev
  clang libclang-rt-14-dev dpkg-dev lintian file"
bench_pkgs="$build_pkgs libbenchmark-dev xvfb xauth"
package_pkgs="$build_pkgs dpkg-dev lintian file"

case "${1:-build}" in
    build) wanted=$build_pkgs ;;
    test) wanted=$test_pkgs ;;
    bench) wanted=$bench_pkgs ;;
    package) wanted=$package_pkgs ;;
    *) echo "usage: $0 [build|test|bench|package]" >&2; exit 2 ;;
esac

missing=""
for p in $wanted; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    sudo=""
else
    sudo="sudo"
fi
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $missing
