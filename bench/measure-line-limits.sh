#!/bin/sh
# The tables of docs/line-limits.md: how long the real window's line boxes and memo take to show,
# focus, type into and paste each kind of long line, with the peak memory of each case. Each case
# runs in a child process whose steps a watchdog cuts off after 20 s. Under Xvfb with the xcb
# platform, in the Japanese locale of the users (its fonts and fallbacks), when it is installed.
# Usage: bench/measure-line-limits.sh [TABLE...]   (every table by default; see line_limits.cpp)
set -eu
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench --target line_limits >/dev/null
lang=ja_JP.UTF-8
if ! locale -a 2>/dev/null | grep -qx 'ja_JP\.utf8'; then
    echo "measure-line-limits: no ja_JP.UTF-8 locale (scripts/install-deps.sh test makes it); using C.UTF-8" >&2
    lang=C.UTF-8
fi
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
exec xvfb-run -a -s "-screen 0 1280x1024x24" \
    env LANG="$lang" LC_ALL= QT_QPA_PLATFORM=xcb build-bench/bench/line_limits "$@"
