#!/usr/bin/env bash
# Starts velmora in a real X server, finds its window, checks the window
# asks for a minimum of 755 x 545 and takes a screenshot.
#   window_smoke.sh VELMORA_BINARY SCREENSHOT_BINARY OUTPUT.png
set -euo pipefail

exec xvfb-run -a -s "-screen 0 1600x1000x24" bash "$(dirname "$0")/window_smoke_inner.sh" "$@"
