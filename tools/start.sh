#!/usr/bin/env bash
# Starts the program on the display it is given. When there is none, or the
# program can reach none of those named (it then ends with exit code 1 and
# one line that says why), it starts the program under a virtual display
# (Xvfb) instead, says so, and says how to look at the window and how to
# stop it.
#   tools/start.sh PATH/TO/telmo
set -uo pipefail
program=$(realpath "$1")

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  "$program"
  code=$?
  [ "$code" -eq 1 ] || exit "$code"
  echo "That display cannot be reached: starting the program under a virtual one (Xvfb) instead."
else
  echo "No display: starting the program under a virtual one (Xvfb)."
fi
# The inner shell knows the virtual display's number, then becomes the
# program, keeping its process id.
exec "$(dirname "$0")/virtual_display.sh" bash -c '
echo "The window is on the virtual display $DISPLAY, where it can be seen only in a screenshot:"
echo "  DISPLAY=$DISPLAY import -window root telmo.png"
echo "To stop it: Ctrl+C here, or kill $$"
exec "$0"' "$program"
