#!/bin/bash
# The built package on Debian 13: installed with apt in a copy of the cached Debian 13 root
# (scripts/debian13-root.sh), checked by Debian 13's lintian, and the installed program driven
# there under Qt 6.8 and Xvfb (drive_debian13.py). The root runs in mount and network namespaces
# of its own (scripts/debian13-enter.sh). Nothing outside WORK is written.
#
# Usage: check_debian13.sh SOURCE_DIR DEB_DIR WORK SCREENSHOT.png
# Exit codes: 0 passed, 1 failed, 77 skipped (no root, chroot or mount refused).
set -euo pipefail

source_dir=$1 deb_dir=$2 work=$3 screenshot=$4

status=0
tarball=$("$source_dir/scripts/debian13-root.sh") || status=$?
if [ $status -eq 77 ]; then
    echo "skipped: no Debian 13 root can be made here (the debian13-root line gives the reason)"
    exit 77
fi
[ $status -eq 0 ] || exit 1

debs=("$deb_dir"/vantrelix_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "FAILED: expected one package in $deb_dir (the deb_package test builds it): ${debs[*]}"
    exit 1
fi

root=$work/root
# --one-file-system: should a mount have outlived its namespace, rm does not go into it.
trap 'rm -rf --one-file-system "$root"' EXIT
rm -rf --one-file-system "$root"
mkdir -p "$root"
tar -xf "$tarball" -C "$root"
mkdir "$root/tmp/vantrelix-test"
cp "${debs[0]}" "$source_dir/tests/e2e/drive_vantrelix.py" \
    "$source_dir/tests/packaging/drive_debian13.py" "$VANTRELIX_LAYOUT" "$root/tmp/vantrelix-test/"

in_root() { "$source_dir/scripts/debian13-enter.sh" --offline "$root" "$@"; }
deb=/tmp/vantrelix-test/$(basename "${debs[0]}")
# Everything the package depends on is in the root already, which has neither package lists
# nor a network: apt resolves the Depends against Debian 13's packages (Qt 6.8's, some with t64
# names) and can download nothing.
in_root apt-get install -y -q -o Dpkg::Use-Pty=0 "$deb"
in_root dpkg-query -W -f='${Package} ${Version}\n' vantrelix libqt6core6t64 libqt6widgets6
echo "lintian $(in_root dpkg-query -W -f='${Version}' lintian):"
in_root lintian --tag-display-limit 0 --fail-on error "$deb"
# The root has every tool the driver needs: a skip there is a fault of the root.
in_root env LANG=ja_JP.UTF-8 VANTRELIX_LAYOUT=/tmp/vantrelix-test/layout.json \
    python3 /tmp/vantrelix-test/drive_debian13.py /usr/bin/vantrelix \
    /tmp/vantrelix-test/window.xwd || exit 1

rm -f "$screenshot"
if command -v convert >/dev/null; then
    convert "xwd:$root/tmp/vantrelix-test/window.xwd" "$screenshot"
    echo "screenshot: $screenshot"
fi
