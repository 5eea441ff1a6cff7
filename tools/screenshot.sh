#!/usr/bin/env bash
# Takes docs/window.png: the window under Xvfb once each occasion button has
# been pressed (from the keyboard: Space presses the focused button, Tab
# moves to the next one in creation order).
#   tools/screenshot.sh [PATH/TO/telmo]
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/app/telmo}")

if [ -z "${QX_SHOT_DISPLAY:-}" ]; then
  QX_SHOT_DISPLAY=1 exec tools/virtual_display.sh "$0" "$@"
fi

"$program" 2>/dev/null &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT
wid=$(timeout 10 xdotool search --sync --onlyvisible --name TELMO | head -1)
sleep 2  # the greeting plays before the window takes input
xdotool mousemove --window "$wid" 260 200
for _ in $(seq 7); do xdotool key space Tab; done
xdotool key space
sleep 0.5
import -window "$wid" docs/window.png
echo "docs/window.png"
