#!/usr/bin/env bash
# The real program's command line, without a display: --version and --help
# answer and end, an unknown option gets one line and exit code 2, and words
# that are not options (or follow "--") leave the program as it is without
# any, which here means the one line that there is no display.
#   options_test.sh PATH/TO/telmo VERSION
set -uo pipefail
program=$(realpath "$1")
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

run() { # words... -> code, out, err
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@" >"$work/out" 2>"$work/err"
  code=$?
}

run
plain_code=$code
cp "$work/err" "$work/plain_err"
[ "$plain_code" = 1 ] || fail "without options: exit code $plain_code"

# words # exit code # the first line of standard output, "" for nothing #
# standard error: "" for nothing, "plain" for what the program says
# without options, else its one line
cases=(
  "--version#0#telmo $version#"
  "--help#0#Usage: telmo [--help | --version]#"
  "--frobnicate#2##telmo: unknown option '--frobnicate'; telmo --help lists the options"
  "-x#2##telmo: unknown option '-x'; telmo --help lists the options"
  "hello --version#0#telmo $version#"
  "hello world#1##plain"
  "-#1##plain"
  "-- --help#1##plain"
)
for c in "${cases[@]}"; do
  IFS='#' read -r words want_code want_out want_err <<<"$c"
  read -ra argv <<<"$words"
  run "${argv[@]}"
  [ "$code" = "$want_code" ] || fail "'$words': exit code $code, not $want_code"
  if [ -z "$want_out" ]; then
    [ ! -s "$work/out" ] || fail "'$words': something went to standard output"
  else
    [ "$(head -1 "$work/out")" = "$want_out" ] || fail "'$words': standard output begins '$(head -1 "$work/out")'"
  fi
  case $want_err in
    "") [ ! -s "$work/err" ] || fail "'$words': standard error: $(cat "$work/err")" ;;
    plain) cmp -s "$work/err" "$work/plain_err" || fail "'$words': not as without options: $(cat "$work/err")" ;;
    *)
      [ "$(wc -l <"$work/err")" = 1 ] || fail "'$words': standard error is not one line"
      [ "$(cat "$work/err")" = "$want_err" ] || fail "'$words': standard error: $(cat "$work/err")"
      ;;
  esac
done

# --help names what the program reads from its environment.
run --help
for name in DISPLAY WAYLAND_DISPLAY FONTCONFIG_FILE XDG_RUNTIME_DIR XDG_STATE_HOME; do
  grep -q "$name" "$work/out" || fail "--help does not name $name"
done
[ "$(wc -l <"$work/out")" -lt 40 ] || fail "--help is longer than a screen"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all command-line checks passed"
