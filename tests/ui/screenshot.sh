#!/bin/sh
# Starts the program on an X server of its own (Xvfb), waits for the window's first paint, checks
# where the window stands and how big it is, and saves a screenshot of it, once at scale 1 and
# once with QT_SCALE_FACTOR=2: OUT/screenshot-x1.png, OUT/screenshot-x2.png.
# usage: screenshot.sh PROGRAM OUT
set -eu
program=$1
out=$2

if [ -z "${VANTRELIX_SHOT_SCALE:-}" ]; then
    # Tall enough at scale 2 for the window and a title bar below where it starts.
    for scale in 1 2; do
        VANTRELIX_SHOT_SCALE=$scale xvfb-run -a -s "-screen 0 480x1024x24" sh "$0" "$program" "$out"
    done
    exit 0
fi

scale=$VANTRELIX_SHOT_SCALE
shot="$out/screenshot-x$scale.png"
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
rm -f "$shot"

(cd "$work" && QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale exec "$program") &
pid=$!
deadline=$(($(date +%s) + 30))
fail() { echo "screenshot x$scale: $*" >&2; exit 1; }

win=""
while [ -z "$win" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "no window appeared"
    kill -0 "$pid" 2>/dev/null || fail "the program ended"
    win=$(xdotool search --onlyvisible --name '^Vantrelix$' 2>/dev/null | head -n 1) || true
    [ -n "$win" ] || sleep 0.1
done

# Painted once the picture has the many colours of rendered text, not the few of an empty window.
colours=0
while [ "$colours" -lt 50 ]; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "window not painted ($colours colours)"
    import -window "$win" "$shot"
    colours=$(convert "$shot" -format %k info:)
    [ "$colours" -ge 50 ] || sleep 0.1
done

eval "$(xdotool getwindowgeometry --shell "$win")"
echo "screenshot x$scale: $shot, window at $X,$Y, ${WIDTH}x$HEIGHT, $colours colours"
[ "$WIDTH" -eq $((188 * scale)) ] && [ "$HEIGHT" -eq $((438 * scale)) ] || fail "wrong size"
[ "$X" -eq $((4 * scale)) ] && [ "$Y" -eq $((23 * scale)) ] || fail "wrong place"
