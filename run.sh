#!/usr/bin/env bash
# Sets up what is missing, builds, and starts the program. Without a display
# it runs under a virtual one (xvfb-run), where it can only be seen through
# screenshots (tools/screenshot.sh).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting the program under xvfb-run."
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$BUILD_DIR/app/telmo"
fi
exec "$BUILD_DIR/app/telmo"
