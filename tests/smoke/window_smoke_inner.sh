#!/usr/bin/env bash
# The part of window_smoke.sh that runs inside the X server.
set -euo pipefail
velmora=$1 screenshot=$2 output=$3
unset QT_QPA_PLATFORM
export QT_QPA_PLATFORM=xcb
# Settings of this run only.
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
settings="$XDG_CONFIG_HOME/velmora/velmora.conf"
"$velmora" --server http://127.0.0.1:9 &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$XDG_CONFIG_HOME"' EXIT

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

# A resized window is written to the settings within a second, before the
# program ends, and the end the system asks for (SIGTERM at logout) is an
# orderly one: no question, exit status 0, the layout kept.
xdotool windowsize "$window" 1000 700
for _ in $(seq 30); do
    grep -q '^window\\geometry=' "$settings" 2>/dev/null && break
    sleep 0.1
done
if ! grep -q '^window\\geometry=' "$settings" 2>/dev/null; then
    echo "the resized window was not written to $settings within 3 s" >&2
    exit 1
fi
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
    echo "velmora ended with status $status on SIGTERM, expected 0" >&2
    exit 1
fi
echo "window $window: minimum ${minWidth} x ${minHeight}; screenshot in $output; layout kept on SIGTERM"
