# Sourced by the test scripts: a work folder that goes at the end, with the
# program whose process id is in $pid, and fail, which counts what finish
# then reports (exit code 1 after any failure).
work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  chmod -R u+w "$work" 2>/dev/null  # a test may leave folders it cannot write
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
  fi
}
