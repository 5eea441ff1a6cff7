#!/usr/bin/env bash
# The program's start against two baselines, in one run under one Xvfb: a
# bare Qt window, and a plain Qt program showing the same widgets with no
# runtime under it. Measured are the time from starting the process to its
# window being on screen, and its resident memory once the window is shown,
# each the median of several alternating starts. The greeting is left out
# (the program runs from a copy without Besm.wav), since it plays before the
# loop starts. Prints each ratio beside its limit. The limits that count are
# those against the same widgets: nearly all the bare-window difference is
# Qt's text machinery, which any Arabic window needs, so those ratios are
# reported only. Exit code 1 when a counting ratio is over.
#   bench/startup.sh [BUILD_DIR]
set -euo pipefail
build=$(realpath "${1:-build}")

runs=15
if [ -z "${QX_BENCH_DISPLAY:-}" ]; then
  QX_BENCH_DISPLAY=1 exec "$(dirname "$0")/../tools/virtual_display.sh" "$0" "$@"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/app/telmo" "$build/app/fonts.conf" "$work/"

# Starts a program, waits for its window: prints milliseconds and RSS in kB,
# or fails when the program ends first. The poll pauses between looks, so as
# not to keep the X server from the program it waits for.
measure() { # program title
  local t0 t1 pid rss
  t0=$(date +%s%N)
  "$1" >/dev/null 2>"$work/stderr" &
  pid=$!
  until xdotool search --onlyvisible --name "$2" >/dev/null 2>&1; do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" 2>/dev/null || true
      return 1
    fi
    sleep 0.002
  done
  t1=$(date +%s%N)
  sleep 0.3  # painted and settled
  rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$(((t1 - t0) / 1000000)) $rss"
}

# Now and then Qt finds the server refusing its connection (on a machine
# where other X servers come and go): such a start measures nothing and is
# taken again.
measured() { # program title
  local try
  for try in 1 2 3; do
    measure "$@" 2>/dev/null && return 0
  done
  echo "$1 ended before its window showed:" >&2
  cat "$work/stderr" >&2
  exit 1
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for _ in $(seq "$runs"); do
  measured "$work/telmo" "TELMO" >>"$work/program"
  measured "$build/bench/minimal_window" "^minimal window$" >>"$work/bare"
  measured "$build/bench/widget_window" "^widget window$" >>"$work/widgets"
done

status=0
report() { # what baseline column limit unit [counts|reported]
  local p b counts=${6:-counts}
  p=$(cut -d' ' -f"$3" "$work/program" | median)
  b=$(cut -d' ' -f"$3" "$work/$2" | median)
  awk -v what="$1" -v base="$2" -v p="$p" -v b="$b" -v limit="$4" -v unit="$5" -v counts="$counts" 'BEGIN {
    r = p / b
    printf "ratio %-28s / %-7s %6d %s / %6d %s = %5.2f  (limit %.1f) %s\n", what, base, p, unit, b, unit, r, limit,
      (r <= limit ? "ok" : "OVER") (counts == "reported" ? ", reported only" : "")
    exit r > limit
  }' || [ "$counts" = reported ] || status=1
}
report "start-up to window shown" bare 1 1.5 ms reported
report "resident memory when shown" bare 2 1.3 kB reported
report "start-up to window shown" widgets 1 1.1 ms
report "resident memory when shown" widgets 2 1.1 kB
exit "$status"
