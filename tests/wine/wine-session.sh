#!/bin/sh
# Runs the Windows build's programs under Wine on an X server of their own.
#
#   wine-session.sh start DIR DLLDIR...   fresh prefix DIR/prefix, Xvfb, a persistent wineserver
#   wine-session.sh run DIR PROGRAM ARG... PROGRAM under that session; its exit code is returned
#   wine-session.sh stop DIR              ends the session's wineserver and Xvfb, nothing else
#
# Wine does not hand QT_* variables to the program: run passes them on through cmd.
# A QtTest report written to a pipe is lost under Wine: when the arguments name an output file
# (-o FILE,FORMAT) the file is shown after the run.
set -eu

command=$1
dir=$(mkdir -p "$2" && cd "$2" && pwd)
shift 2

export WINEPREFIX="$dir/prefix" WINEARCH=win64 WINEDEBUG=-all
# Wine names files on this side in the locale's character set: under C (LANG unset) a Japanese
# file name cannot be made, and Windows programs see the call fail.
if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then
    export LC_ALL=C.UTF-8
fi
# No Mono or Gecko (wineboot would offer to download them), no menu entries in the home folder.
export WINEDLLOVERRIDES="mscoree=d;mshtml=d;winemenubuilder.exe=d"

stop() {
    if [ -d "$WINEPREFIX" ]; then
        wineserver -k 2>/dev/null || true
    fi
    if [ -f "$dir/xvfb.pid" ]; then
        kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
        rm -f "$dir/xvfb.pid"
    fi
}

case $command in
start)
    stop
    rm -rf "$dir/prefix" "$dir/session.env" "$dir/display"
    winepath=""
    for d in "$@"; do winepath="${winepath:+$winepath;}$d"; done
    # Xvfb writes its display number when it is ready; it and the wineserver must not hold
    # this script's output open, or CTest would wait for them.
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$dir/display" \
        </dev/null >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/xvfb.pid"
    tries=0
    until [ -s "$dir/display" ]; do
        tries=$((tries + 1))
        if [ $tries -gt 100 ] || ! kill -0 "$(cat "$dir/xvfb.pid")" 2>/dev/null; then
            echo "Xvfb did not start:" >&2
            cat "$dir/xvfb.log" >&2
            exit 1
        fi
        sleep 0.1
    done
    export DISPLAY=":$(cat "$dir/display")"
    cat >"$dir/session.env" <<EOF
export DISPLAY='$DISPLAY'
export WINEPATH='$winepath'
EOF
    mkdir -p "$WINEPREFIX"
    # Persistent, so that the programs' own runs do not each start one that outlives them.
    wineserver -p </dev/null >"$dir/wineserver.log" 2>&1
    wineboot --init </dev/null >"$dir/wineboot.log" 2>&1
    echo "Wine session in $dir on display $DISPLAY"
    ;;
run)
    [ -f "$dir/session.env" ] || { echo "no Wine session in $dir: start it first" >&2; exit 1; }
    . "$dir/session.env"
    report=""
    previous=""
    for arg in "$@"; do
        [ "$previous" = "-o" ] && report=${arg%,*}
        previous=$arg
    done
    qt_variables=$(env | grep '^QT_' || true)
    if [ -n "$qt_variables" ]; then
        # Wine drops QT_* variables on the way to the program: cmd sets them on the Windows
        # side ("set NAME=VALUE&&" each; values without spaces).
        program=$(winepath -w "$1")
        shift
        set -- "$program" "$@"
        while IFS= read -r variable; do
            set -- set "$variable&&" "$@"
        done <<EOF
$qt_variables
EOF
        set -- cmd /c "$@"
    fi
    status=0
    wine "$@" </dev/null || status=$?
    if [ -n "$report" ] && [ -f "$report" ]; then
        cat "$report"
    fi
    exit $status
    ;;
stop)
    stop
    ;;
*)
    echo "usage: $0 start|run|stop DIR ..." >&2
    exit 2
    ;;
esac
