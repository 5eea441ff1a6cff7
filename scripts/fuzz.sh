#!/usr/bin/env bash
# Builds the fuzz targets in fuzz/ with clang, libFuzzer and both sanitizers
# in build-fuzz/ (or BUILD_DIR), installing clang first when it is missing,
# and runs each for FUZZ_SECONDS (120) from its seeds in fuzz/corpus/TARGET/.
# A crash, a hang, running out of memory or a sanitizer report fails the
# pass; the input that did it is left in build-fuzz/fuzz/TARGET/artifacts/,
# to be kept among the seeds once mended. Ends by printing how many inputs
# each target executed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install_missing.sh
install_missing cmake ninja-build libgtest-dev clang libclang-rt-14-dev
source scripts/sanitizer_env.sh

BUILD_DIR=${BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-120}
targets=(eval table program)

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DQX_FUZZ=ON -DQX_PARTS="platform;runtime" >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"

# New inputs go to a corpus of the build's; the seeds are only read.
fuzz() { # target
  local work=$BUILD_DIR/fuzz/$1
  mkdir -p "$work/corpus" "$work/artifacts"
  "$BUILD_DIR/fuzz/$1_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "fuzz/corpus/$1" >"$work/log" 2>&1
}

pids=()
for t in "${targets[@]}"; do
  fuzz "$t" &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  if ! wait "${pids[$i]}"; then
    failed=1
    echo "FAIL: fuzz target ${targets[$i]}; its log ends:"
    tail -n 60 "$BUILD_DIR/fuzz/${targets[$i]}/log"
  fi
done
for t in "${targets[@]}"; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$BUILD_DIR/fuzz/$t/log")
  echo "fuzz $t: ${runs:-no} inputs executed in ${seconds} s"
done
exit "$failed"
