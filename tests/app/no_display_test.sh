#!/usr/bin/env bash
# The real program without any display: one line that says so and names
# ./run.sh, a non-zero exit code, and no abort (no signal, no core).
#   no_display_test.sh PATH/TO/telmo
set -uo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cd "$work"
ulimit -c unlimited 2>/dev/null
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" >"$work/out" 2>"$work/err"
code=$?

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
[ "$code" -ne 0 ] || fail "exit code 0"
[ "$code" -lt 128 ] || fail "ended by signal $((code - 128))"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "standard error is not one line"
grep -q "no display found" "$work/err" || fail "the line does not say that no display was found"
grep -qF "./run.sh" "$work/err" || fail "the line does not name ./run.sh"
[ ! -s "$work/out" ] || fail "something went to standard output"
[ -z "$(find "$work" -name 'core*')" ] || fail "a core was dumped"
cat "$work/err"
[ "$failures" -eq 0 ]
