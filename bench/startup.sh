#!/usr/bin/env bash
# The program's start against a minimal Qt window, in one run under one
# Xvfb: the time from starting the process to its window being on screen,
# and its resident memory once the window is shown, each the median of
# several alternating starts. The greeting is left out (the program runs
# from a copy without Besm.wav), since it plays before the loop starts.
# Prints each ratio beside its limit; exit code 1 when one is over.
#   bench/startup.sh [BUILD_DIR]
set -euo pipefail
build=$(realpath "${1:-build}")

if [ -z "${QX_BENCH_DISPLAY:-}" ]; then
  QX_BENCH_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

runs=15
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/app/telmo" "$work/"

# Starts a program, waits for its window: prints milliseconds and RSS in kB.
# The poll pauses between looks, so as not to keep the X server from the
# program it waits for.
measure() { # program title
  local t0 t1 pid rss
  t0=$(date +%s%N)
  "$1" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name "$2" >/dev/null 2>&1; do sleep 0.002; done
  t1=$(date +%s%N)
  sleep 0.3  # painted and settled
  rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$(((t1 - t0) / 1000000)) $rss"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for _ in $(seq "$runs"); do
  measure "$work/telmo" "TELMO" >>"$work/program"
  measure "$build/bench/minimal_window" "^minimal window$" >>"$work/baseline"
done

status=0
report() { # what column limit unit
  local p b
  p=$(cut -d' ' -f"$2" "$work/program" | median)
  b=$(cut -d' ' -f"$2" "$work/baseline" | median)
  awk -v what="$1" -v p="$p" -v b="$b" -v limit="$3" -v unit="$4" 'BEGIN {
    r = p / b
    printf "ratio %-28s %6d %s / %6d %s = %5.2f  (limit %.1f) %s\n", what, p, unit, b, unit, r, limit, r <= limit ? "ok" : "OVER"
    exit r > limit
  }' || status=1
}
report "start-up to window shown" 1 1.5 ms
report "resident memory when shown" 2 1.3 kB
exit "$status"
