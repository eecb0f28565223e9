#!/bin/bash
# Makes, once, a minimal Debian 13 (trixie) root in which the built package is installed and the
# program driven (tests/packaging/check_debian13.sh), as a tarball in the cache folder that
# scripts/windows-deps.sh uses. Prints the tarball's path on standard output (all else goes to
# standard error).
#
# The root comes from the Debian archive and keyring of this machine's own apt sources, with the
# bookworm suites swapped for trixie's. It holds what the package depends on and what the test
# drives it with, and no package lists, so that the test needs no network once it is made.
#
# The tarball's name is a hash of this script (which holds the package list), the archive lines
# and the keyring, so a change to any of them makes it afresh and a re-run takes a second.
# Exit status 77: it cannot be made here (not root, or chroot or mount refused); the reason is
# printed. With --fresh it is instead a Debian 13 as a newcomer starts from: apt and only make,
# git, ca-certificates and sudo (scripts/debian13-build.sh runs `make test` there).
#
#   VANTRELIX_CACHE_DIR  cache root (default ${XDG_CACHE_HOME:-~/.cache}/vantrelix)
set -euo pipefail

cache_root=${VANTRELIX_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vantrelix}
suite=trixie
fresh=false
[ "${1:-}" = --fresh ] && fresh=true

log() { echo "debian13-root: $*" >&2; }
cannot() { log "cannot make the Debian 13 root here: $*"; exit 77; }

# The Debian 13 programs run in the root through chroot, with /proc bound into it.
[ "$(id -u)" -eq 0 ] || cannot "it needs root, for chroot and mount (CI runs as root)"
chroot / /bin/true 2>/dev/null || cannot "chroot is refused"
probe=$(mktemp -d)
trap 'rmdir "$probe"' EXIT
unshare --mount --propagation private mount --bind /proc "$probe" 2>/dev/null ||
    cannot "mount --bind /proc (in a mount namespace of its own) is refused"
command -v mmdebstrap >/dev/null || {
    log "mmdebstrap is missing: scripts/install-deps.sh test installs it"
    exit 1
}

# This machine's Debian archive: each deb entry of its release's suites, as a trixie entry with
# the same URI, components and keyring (deb822 stanzas in *.sources, one-line sources.list).
. /etc/os-release
host=${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}
archive_lines() {
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] || continue
        awk -v host="$host" -v suite="$suite" '
            BEGIN { RS = ""; FS = "\n" }
            { types = uris = suites = comps = key = ""
              for (i = 1; i <= NF; i++) {
                  if ($i ~ /^Types:/) types = $i
                  else if ($i ~ /^URIs:/) uris = $i
                  else if ($i ~ /^Suites:/) suites = $i
                  else if ($i ~ /^Components:/) comps = $i
                  else if ($i ~ /^Signed-By:/) key = $i
              }
              if (types !~ /[ \t]deb([ \t]|$)/) next
              sub(/^URIs:[ \t]*/, "", uris); sub(/[ \t].*/, "", uris)
              sub(/^Components:[ \t]*/, "", comps); sub(/^Signed-By:[ \t]*/, "", key)
              sub(/^Suites:[ \t]*/, "", suites)
              n = split(suites, s, /[ \t]+/)
              for (j = 1; j <= n; j++) {
                  if (s[j] !~ "^" host "(-updates|-security)?$") continue
                  sub("^" host, suite, s[j])
                  print "deb" (key != "" ? " [signed-by=" key "]" : "") " " uris " " s[j] " " comps
              } }' "$f"
    done
    if [ -f /etc/apt/sources.list ]; then
        sed -nE "s/^[[:space:]]*deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([^[:space:]]+)[[:space:]]+$host(-updates|-security)?[[:space:]]+(.*)/deb \1\2 $suite\3 \4/p" \
            /etc/apt/sources.list | sed -E 's/  +/ /g'
    fi
}
mapfile -t mirrors < <(archive_lines)
[ ${#mirrors[@]} -gt 0 ] || { log "no Debian archive for $host in /etc/apt/sources*"; exit 1; }
keyrings=$(printf '%s\n' "${mirrors[@]}" | sed -nE 's/.*signed-by=([^] ]+).*/\1/p' | sort -u)

# What the package depends on (Qt 6.8's libraries, its X11 platform plugin, fontconfig, the
# Japanese font), what recommends it, and what the test uses: an X server, xdotool, xclip and
# xprop with the end-to-end driver's Python, xwd for the screenshot, lintian, and the Japanese
# locale.
packages="debian-archive-keyring libqt6widgets6 qt6-qpa-plugins libfontconfig1 fontconfig
  fonts-ipafont-gothic qt6-translations-l10n xvfb xauth xdotool xclip x11-utils python3 x11-apps
  lintian locales"
hooks=(--customize-hook='sed -i "s/^# *\(ja_JP\.UTF-8 UTF-8\)/\1/" "$1/etc/locale.gen"'
    --customize-hook='chroot "$1" locale-gen')
name=debian13
if $fresh; then
    packages="make git ca-certificates sudo"
    hooks=()
    name=debian13-fresh
fi

key=$({
    cat "$0"
    echo "$name"
    printf '%s\n' "${mirrors[@]}"
    for k in $keyrings; do sha256sum "$k"; done
} | sha256sum | cut -c1-16)
tarball=$cache_root/$name-$key.tar

mkdir -p "$cache_root"
exec 9>"$tarball.lock"
flock 9
if [ -f "$tarball" ]; then
    log "cached: $tarball"
    echo "$tarball"
    exit 0
fi

start=$(date +%s)
log "making a Debian 13 root from: ${mirrors[*]}"
# mmdebstrap hands apt its pipes as `cat >&N`, and dash reads one digit only: with descriptors
# above 2 inherited (the lock's 9, a test runner's log) they land at 10 and up, and apt fails
# with "Bad fd number". It gets standard input, output and error alone.
# shellcheck disable=SC2086
(
    for fd in /proc/self/fd/*; do
        fd=${fd##*/}
        if [ "$fd" -gt 2 ] && [ -e "/proc/self/fd/$fd" ]; then exec {fd}>&-; fi
    done
    exec mmdebstrap --mode=root --variant=apt --format=tar \
        --include="$(echo $packages | tr ' ' ',')" "${hooks[@]}" \
        "$suite" "$tarball.part" "${mirrors[@]}"
) >&2
mv "$tarball.part" "$tarball"
log "made in $(($(date +%s) - start)) s on $(nproc) processors: $tarball ($(du -m "$tarball" | cut -f1) MB)"
echo "$tarball"
