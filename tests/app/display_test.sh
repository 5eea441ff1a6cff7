#!/usr/bin/env bash
# The real program where no display can be reached: none named, an X
# display without a server, a Wayland display without a compositor, and
# QT_QPA_PLATFORM asking for X without DISPLAY. Each time one line that
# names what failed and what to do, exit code 1, and no abort (no signal, no
# core). A platform that needs no display starts. Then tools/start.sh,
# which ./run.sh uses, with an X display that cannot be reached: it says so,
# starts the program under Xvfb, and says how to look at it and stop it.
#   display_test.sh PATH/TO/telmo
set -uo pipefail
program=$(realpath "$1")
source_tree=$(realpath "$(dirname "$0")/../..")
source "$source_tree/tests/support/checks.sh"
cd "$work"
ulimit -c unlimited 2>/dev/null

# An X display number with no server.
free=55
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done

# The environment given, and what the line must name.
cases=(
  "|no display found"
  "DISPLAY=:$free|the X display :$free cannot be reached"
  "WAYLAND_DISPLAY=wayland-9 XDG_RUNTIME_DIR=$work|the Wayland display wayland-9 cannot be reached"
  "QT_QPA_PLATFORM=xcb|no X display is named"
)
for c in "${cases[@]}"; do
  IFS='|' read -r settings expected <<<"$c"
  echo "-- ${settings:-nothing named}"
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE $settings "$program" >"$work/out" 2>"$work/err"
  code=$?
  cat "$work/err"
  [ "$code" -eq 1 ] || fail "exit code $code"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "standard error is not one line"
  grep -qF "$expected" "$work/err" || fail "the line does not say: $expected"
  grep -qF "xvfb-run telmo" "$work/err" || fail "the line does not say how to start it on a virtual display"
  [ ! -s "$work/out" ] || fail "something went to standard output"
  [ -z "$(find "$work" -name 'core*')" ] || fail "a core was dumped"
done

echo "-- QT_QPA_PLATFORM=offscreen"
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen timeout 2 "$program" 2>"$work/err"
code=$?
[ "$code" -eq 124 ] || fail "the program did not start offscreen (exit code $code)"

echo "-- tools/start.sh with DISPLAY=:$free"
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null; then
  # Its own process group, so that the virtual display goes with it.
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=":$free" setsid "$source_tree/tools/start.sh" "$program" >"$work/start" 2>&1 &
  group=$!
  for _ in $(seq 100); do
    grep -q "^To stop it" "$work/start" && break
    sleep 0.1
  done
  cat "$work/start"
  grep -qF "the X display :$free cannot be reached" "$work/start" || fail "the program's own line is missing"
  grep -q "cannot be reached: starting the program under a virtual one" "$work/start" || fail "it does not say that it falls back"
  look=$(grep -o "DISPLAY=[^ ]* import -window root" "$work/start")
  pid=$(sed -n 's/^To stop it: .* kill \([0-9]*\)$/\1/p' "$work/start")
  if [ -n "$look" ] && [ -n "$pid" ]; then
    read -r display _ <<<"$look"
    window=$(env "$display" timeout 10 xdotool search --sync --onlyvisible --name TELMO | head -1)
    [ -n "$window" ] || fail "no window on the virtual display"
    # The command it gives for a look takes a picture of the display.
    env "$display" import -window root "$work/look.png" || fail "its command for a look failed"
    [ -s "$work/look.png" ] || fail "no picture was taken"
    kill "$pid" || fail "its pid does not stop the program"
    pid=""
  else
    fail "it does not say how to look at the window and how to stop it"
  fi
  timeout 10 tail --pid="$group" -f /dev/null || { fail "it did not end with the program"; kill -- -"$group"; }
else
  echo "skipped: Xvfb, xdotool or import is missing"
fi

finish
