#!/usr/bin/env bash
# The whole suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of its own (build-asan, or
# BUILD_DIR). Any sanitizer report fails the test it happens in.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/sanitizer_env.sh
# Test discovery runs the test programs while building, under the same options.
BUILD_DIR=${BUILD_DIR:-build-asan}
CMAKE_FLAGS=-DQX_SANITIZE=ON
source scripts/setup.sh
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 600
