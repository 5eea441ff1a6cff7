#!/usr/bin/env bash
# Sets up what is missing, builds the program and what it needs (./test.sh
# builds the rest), and starts it (tools/start.sh): on a virtual display
# (Xvfb) when there is no display or the one named cannot be reached.
set -euo pipefail
cd "$(dirname "$0")"
BUILD_TARGETS=telmo
source scripts/setup.sh
exec tools/start.sh "$BUILD_DIR/app/telmo"
