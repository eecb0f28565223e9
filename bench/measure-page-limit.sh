#!/bin/sh
# The table behind the page size limit: load, show and store times of the real window
# (offscreen) and the peak memory of the whole run, for pages of three shapes and growing sizes.
# Usage: bench/measure-page-limit.sh [BUILD_DIR]   (after `cmake --build --preset bench`)
set -eu
build=${1:-build-bench}
program=$build/bench/page_limit
[ -x "$program" ] || { echo "build first: cmake --preset bench && cmake --build --preset bench --target page_limit" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
run_case() {
    shape=$1; shift
    for size in "$@"; do
        log=$(mktemp)
        line=$(/usr/bin/time -o "$log" -f '%M %e' "$program" "$shape" "$size" 2>/dev/null) || line="$line (failed)"
        read -r peak wall <<EOT
$(tail -n 1 "$log")
EOT
        printf '%s  peak %5d MB  run %5.1f s\n' "$line" $((peak / 1024)) "$wall"
        rm -f "$log"
    done
}
run_case lines 1 2 3 4
run_case memo 2 4 8 16
run_case line 1 1.5 2 2.5
