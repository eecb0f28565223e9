#!/bin/bash
# Runs a command of the Windows build (CMake's configure and build of the windows preset) in the
# Debian 13 root of scripts/windows-root.sh, in the current folder, with the source tree and the
# cache folder at their own paths: what the build writes into build-windows/ holds on this
# machine too, where the tests run under its Wine. --bind DIR shows one more folder (a signing
# certificate's).
#
# Usage: windows-run.sh [--bind DIR]... COMMAND [ARG...]
#
#   VANTRELIX_CACHE_DIR  cache root (default ${XDG_CACHE_HOME:-~/.cache}/vantrelix)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache_root=${VANTRELIX_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vantrelix}

binds=(--bind "$cache_root" --bind "$here/..")
while [ "${1:-}" = --bind ]; do
    binds+=(--bind "$2")
    shift 2
done
root=$("$here/windows-root.sh")
exec "$here/debian13-enter.sh" "${binds[@]}" --chdir "$PWD" "$root" \
    env VANTRELIX_CACHE_DIR="$cache_root" "$@"
