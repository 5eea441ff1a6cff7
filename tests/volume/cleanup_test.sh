#!/usr/bin/env bash
# A command on the volume that fails, and leaves a process working in one
# of the mounts, still leaves nothing behind: `scripts/volume.sh run` ends
# the process, unmounts, stops the volumes and ends glusterd, and hands on
# the command's exit status.
dir=$1
"$(dirname "$0")/../../scripts/volume.sh" run "$dir" bash -c '(cd "$QX_VOLUME/a" && exec sleep 600) & exit 3'
status=$?
[ "$status" = 77 ] && exit 77
[ "$status" = 3 ] || { echo "exit status $status, not the command's 3"; exit 1; }
if grep -qF " $dir/" /proc/self/mountinfo; then
  echo "left mounted: $(grep -F " $dir/" /proc/self/mountinfo)"
  exit 1
fi
if pgrep -f -- "$dir/" >/dev/null; then
  echo "left running: $(pgrep -af -- "$dir/")"
  exit 1
fi
echo "nothing left behind"
