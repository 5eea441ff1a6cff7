#!/usr/bin/env bash
# Runs a command on a virtual display of its own (Xvfb, 1024x768, 24 bits),
# which ends with it, and ends with the command's exit code. The server picks
# a free display number itself (-displayfd): xvfb-run -a can hand two runs
# started together the same number, and one of them then has no display.
# -noreset: a desktop's server always has other clients, but this one would
# start itself afresh each time its last client leaves (the program's own
# look at the display before Qt connects), and make the next one wait.
# XVFB_ARGS adds options of the server's.
#   tools/virtual_display.sh COMMAND [ARGS...]
set -euo pipefail
number=$(mktemp)
# shellcheck disable=SC2086
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset ${XVFB_ARGS:-} 3>"$number" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; rm -f "$number"' EXIT
until [ -s "$number" ]; do
  kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.01
done
export DISPLAY=:$(cat "$number")
unset WAYLAND_DISPLAY QT_QPA_PLATFORM XAUTHORITY
"$@"
