#!/bin/sh
# Installs the Debian packages that a build ("build") or a build plus its tests ("test") needs.
# Only missing packages are installed; as root apt-get is called directly, otherwise via sudo.
# The tests also need the Japanese UTF-8 locale, which is generated here when it is missing.
set -eu

# qt6-tools-dev holds the CMake functions for lupdate and lrelease (qt6-l10n-tools);
# qt6-translations-l10n is Qt's own translation of its dialogs. icu-devtools cuts ICU's static
# data library down to what the program links (cmake/StaticIcu.cmake). libclang-rt-dev is the
# default clang's runtime (libFuzzer, sanitizers): clang 14's on Debian 12, 19's on Debian 13.
# libxtst-dev: the paste keystroke sent to another window on X11 (with libx11-dev, libxcb1-dev).
build_pkgs="make cmake ninja-build g++ pkg-config qt6-base-dev qt6-tools-dev qt6-l10n-tools
  qt6-translations-l10n libicu-dev icu-devtools libfontconfig-dev fonts-ipafont-gothic libxtst-dev"
# acl and attr: setfacl, getfacl, setfattr and getfattr for the tests of a store's ACL and
# extended attributes; bindfs, a FUSE folder, where no file is made without a name; mmdebstrap
# and mount (not in a minimal Debian) for the Debian 13 roots of the package test.
# x11-utils: xprop, with which the end-to-end drivers find the program's window. openbox: a
# window manager for the tests of the global shortcut and the paste (_NET_ACTIVE_WINDOW).
# dbus-daemon, python3-dbus and python3-gi: a private session bus and the stand-ins for the
# desktop's logout inhibition and its portal's global shortcuts; dbus-bin's dbus-send presses the
# portal's shortcut from the end-to-end driver; sway, wtype, grim and qt6-wayland: the program
# natively on a headless Wayland compositor, typed into and photographed (swaybg: its plain
# background).
# ibus, ibus-mozc, fcitx5, fcitx5-mozc and fcitx5-frontend-qt6 (fcitx5's Qt 6 input context; Qt
# has ibus's built in): Japanese typed through a real input method and its kana-kanji conversion.
test_pkgs="$build_pkgs openbox python3 xvfb xauth wine wine64 xdotool xclip x11-utils x11-apps imagemagick desktop-file-utils appstream
  appstream-compose locales libsm-dev clang libclang-rt-dev dpkg-dev lintian file acl attr bindfs mmdebstrap mount
  dbus-daemon dbus-bin python3-dbus python3-gi sway swaybg wtype grim qt6-wayland
  ibus ibus-mozc fcitx5 fcitx5-mozc fcitx5-frontend-qt6"
bench_pkgs="$build_pkgs libbenchmark-dev xvfb xauth"
package_pkgs="$build_pkgs dpkg-dev lintian file"
# The Windows build runs in a Debian 13 root (mmdebstrap makes it, scripts/windows-root.sh), its
# tests here: Wine, an X server and the drivers' tools, makensis, icoutils, osslsigncode and the
# mingw binutils for the tests that make, sign or read installers and executables.
windows_pkgs="make cmake mmdebstrap mount python3 nsis icoutils zip binutils-mingw-w64-x86-64 wine wine64
  xvfb xauth xdotool xclip x11-utils imagemagick osslsigncode openssl"

case "${1:-build}" in
    build) wanted=$build_pkgs ;;
    test) wanted=$test_pkgs ;;
    bench) wanted=$bench_pkgs ;;
    package) wanted=$package_pkgs ;;
    windows) wanted=$windows_pkgs ;;
    *) echo "usage: $0 [build|test|bench|package|windows]" >&2; exit 2 ;;
esac

missing=""
for p in $wanted; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ "$(id -u)" -eq 0 ]; then
    sudo=""
else
    sudo="sudo"
fi
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
    # shellcheck disable=SC2086
    $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends $missing
fi

if [ "${1:-build}" = test ] && ! locale -a 2>/dev/null | grep -qx 'ja_JP\.utf8'; then
    echo "Generating the locale ja_JP.UTF-8"
    # Listed in locale.gen, so that locale-gen keeps it when the locales package is upgraded.
    $sudo sed -i 's/^# *\(ja_JP\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -qx 'ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen
fi
