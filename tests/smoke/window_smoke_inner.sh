#!/usr/bin/env bash
# The part of window_smoke.sh that runs inside the X server.
set -euo pipefail
velmora=$1 screenshot=$2 output=$3
unset QT_QPA_PLATFORM
export QT_QPA_PLATFORM=xcb
"$velmora" --server http://127.0.0.1:9 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^VELMORA$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "no window titled VELMORA appeared" >&2
    exit 1
fi
sleep 1

hints=$(xprop -id "$window" WM_NORMAL_HINTS)
minWidth=$(echo "$hints" | sed -n "s/.*minimum size: \([0-9]*\) by \([0-9]*\).*/\1/p")
minHeight=$(echo "$hints" | sed -n "s/.*minimum size: \([0-9]*\) by \([0-9]*\).*/\2/p")
if [ "${minWidth:-0}" -lt 755 ] || [ "${minHeight:-0}" -lt 545 ]; then
    echo "minimum size is ${minWidth:-?} x ${minHeight:-?}, expected at least 755 x 545" >&2
    exit 1
fi

"$screenshot" "$output"
echo "window $window: minimum ${minWidth} x ${minHeight}; screenshot in $output"
