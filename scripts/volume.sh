#!/usr/bin/env bash
# A GlusterFS volume on this machine, mounted twice through the FUSE client
# as two machines would mount it, for the tests and for anyone who wants to
# try a shared folder on it. Needs root, FUSE and Debian's glusterfs-server
# and glusterfs-client.
#
#   scripts/volume.sh check            says in one line why no volume can start here
#   scripts/volume.sh start DIR        starts glusterd and the volumes, mounts them
#   scripts/volume.sh stop DIR         unmounts, stops the volumes, ends glusterd
#   scripts/volume.sh run DIR CMD...   start, CMD with QX_VOLUME=DIR, stop
#
# DIR holds everything of the volumes but their brick logs:
#   a/ b/      two mounts of the volume "qxshare", with the settings that
#              keep the tables' contract (README, "Sharing between machines")
#   brick/     its brick, the file system the volume keeps its files on
#   plain/     a mount of "qxplain", with Gluster's defaults
#   log/       glusterd's, the mounts' and, once stopped, the bricks' logs
#
# glusterd runs without systemd, bound to the loopback, with a working
# folder of its own in DIR. Its port (24007) is the machine's, so one volume
# runs at a time: `run` waits for any other `run` to end, and refuses when
# another glusterd already listens. `stop` leaves nothing mounted and no
# process of the volume running, whatever state `start` or a test left.
# `run` stops it all when CMD ends, fails or is killed by its time limit.
set -uo pipefail
PATH=$PATH:/usr/sbin:/sbin

readonly kShare=qxshare
readonly kPlain=qxplain
readonly kPort=24007
readonly kVolumeOptions=(write-behind quick-read io-cache read-ahead stat-prefetch open-behind)
readonly kMountOptions=direct-io-mode=enable,attribute-timeout=0,entry-timeout=0,negative-timeout=0
readonly kLock=/run/lock/qx-volume.lock
readonly kRunSeconds=${QX_VOLUME_SECONDS:-480}  # CMD's time limit under `run`

say() { echo "volume: $*" >&2; }

# The address the host name resolves to, for a brick that Gluster accepts:
# its command line refuses 127.0.0.1 and localhost, not another name of the
# loopback.
host() { echo "${QX_VOLUME_HOST:-$(hostname)}"; }
address() { getent ahostsv4 "$(host)" | awk 'NR == 1 { print $1 }'; }

# Nothing when a volume can start here; else why not, in one line. With
# "now", also whether another glusterd holds the port at this moment.
why_not() {
  [ "$(id -u)" = 0 ] || { echo "not root"; return; }
  [ -c /dev/fuse ] && grep -qw fuse /proc/filesystems || { echo "no FUSE (/dev/fuse)"; return; }
  local c
  for c in glusterd gluster glusterfs mount.glusterfs; do
    command -v "$c" >/dev/null || { echo "no $c (Debian's glusterfs-server and glusterfs-client)"; return; }
  done
  case "$(host)" in localhost*) echo "the host name $(host) is one Gluster refuses for a brick"; return ;; esac
  case "$(address)" in
    127.*) ;;
    "") echo "the host name $(host) does not resolve (QX_VOLUME_HOST names another)"; return ;;
    *) echo "the host name $(host) resolves to $(address), not to the loopback (QX_VOLUME_HOST names another)"; return ;;
  esac
  if [ "${1:-}" = now ] && (exec 3<>"/dev/tcp/$(address)/$kPort") 2>/dev/null; then
    echo "another glusterd already listens on port $kPort"
  fi
}

# Says why in one line when no volume can start; 77, which counts as a
# skipped test, unless CI must run it.
not_run() {
  echo "volume tests not run: $1"
  [ -n "${CI:-}" ] && return 1
  return 77
}

cli() { timeout 60 gluster --mode=script --glusterd-sock="$dir/run/glusterd.socket" --log-file="$dir/log/cli.log" "$@"; }

# Lists the mounts that lie in DIR, deepest first.
mounts_in() {
  awk -v d="$dir/" '{ gsub(/\\040/, " ", $5) } index($5 "/", d) == 1 { print $5 }' /proc/self/mountinfo | sort -r
}

# The pids of Gluster's processes that belong to DIR: glusterd, the bricks,
# the mounts' clients. All are one program, and each names DIR in its
# command line.
volume_pids() {
  local p
  for p in $(pgrep -f -- "$dir/"); do
    case "$(readlink "/proc/$p/exe" 2>/dev/null)" in */glusterfs | */glusterfsd) echo "$p" ;; esac
  done
}

# Whether any of the pids runs; a process that has ended but that its
# parent has not reaped yet (state Z) runs no more.
running() {
  local p
  for p in "$@"; do
    [ -r "/proc/$p/stat" ] && [ "$(cut -d' ' -f3 "/proc/$p/stat" 2>/dev/null)" != Z ] && return 0
  done
  return 1
}

# Ends the processes by their pids: TERM, then KILL after five seconds.
end_pids() {
  [ $# -gt 0 ] || return 0
  kill -TERM "$@" 2>/dev/null
  local i
  for i in $(seq 50); do
    running "$@" || return 0
    sleep 0.1
  done
  kill -KILL "$@" 2>/dev/null
  for i in $(seq 20); do
    running "$@" || return 0
    sleep 0.1
  done
}

mount_volume() {  # VOLUME MOUNT [OPTIONS]
  mkdir -p "$2"
  mount -t glusterfs -o "${3:+$3,}log-file=$dir/log/mount-$(basename "$2").log" "$(host):/$1" "$2"
}

start() {
  local why
  why=$(why_not now)
  [ -z "$why" ] || { say "cannot start: $why"; return 1; }
  stop >/dev/null 2>&1
  rm -rf "$dir"
  mkdir -p "$dir"/{glusterd,run,log,brick,plain-brick}
  cat >"$dir/glusterd.vol" <<EOF
volume management
    type mgmt/glusterd
    option working-directory $dir/glusterd
    option run-directory $dir/run
    option glusterd-sockfile $dir/run/glusterd.socket
    option transport-type socket
    option transport.socket.bind-address $(address)
    option transport.socket.listen-port $kPort
    option ping-timeout 0
    option event-threads 1
end-volume
EOF
  glusterd -f "$dir/glusterd.vol" -p "$dir/run/glusterd.pid" -l "$dir/log/glusterd.log" ||
    { say "glusterd did not start (see $dir/log/glusterd.log)"; return 1; }
  local i
  for i in $(seq 100); do
    cli pool list >/dev/null 2>&1 && break
    sleep 0.1
  done
  cli volume create "$kShare" "$(host):$dir/brick" force >/dev/null &&
    for o in "${kVolumeOptions[@]}"; do cli volume set "$kShare" "performance.$o" off >/dev/null || return 1; done &&
    cli volume start "$kShare" >/dev/null &&
    cli volume create "$kPlain" "$(host):$dir/plain-brick" force >/dev/null &&
    cli volume start "$kPlain" >/dev/null ||
    { say "the volumes did not start (see $dir/log/glusterd.log and /var/log/glusterfs/bricks/)"; return 1; }
  mount_volume "$kShare" "$dir/a" "$kMountOptions" &&
    mount_volume "$kShare" "$dir/b" "$kMountOptions" &&
    mount_volume "$kPlain" "$dir/plain" ||
    { say "a mount failed (see $dir/log/mount-*.log)"; return 1; }
  say "$kShare mounted on $dir/a and $dir/b (brick $dir/brick); $kPlain, with Gluster's defaults, on $dir/plain"
}

stop() {
  [ -d "$dir" ] || return 0
  local m pid sockets=() left
  # A process still working in a mount would keep it busy: the mounts'
  # users are this volume's tests, ended first by `run`.
  for m in $(mounts_in); do
    umount "$m" 2>/dev/null || { sleep 1; umount "$m" 2>/dev/null; } || umount -l "$m"
  done
  # Each brick's socket, which glusterd leaves in the machine's run folder.
  for pid in $(volume_pids); do
    sockets+=($(tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -A1 -x -- -S | grep -v -x -- -S))
  done
  pid=$(cat "$dir/run/glusterd.pid" 2>/dev/null)
  if [ -n "$pid" ] && running "$pid"; then
    for m in "$kShare" "$kPlain"; do cli volume stop "$m" force >/dev/null 2>&1; done
    end_pids "$pid"
  fi
  # Bricks that outlived their volume, and the clients of lazily unmounted
  # mounts.
  end_pids $(volume_pids)
  rm -f "${sockets[@]}"
  for m in brick plain-brick; do
    local log=/var/log/glusterfs/bricks/$(echo "${dir#/}/$m" | tr / -).log
    [ -f "$log" ] && mv "$log" "$dir/log/$m.log"
  done
  left=$( (mounts_in; volume_pids) | tr '\n' ' ')
  if [ -n "$left" ]; then
    say "left behind: $left"
    return 1
  fi
  find "$dir" -mindepth 1 -maxdepth 1 ! -name log -exec rm -rf {} +
}

# What `run` leaves: CMD's process group, then the volume.
group=
finish() {
  [ -n "$group" ] && kill -KILL -- "-$group" 2>/dev/null
  stop || exit 1
}

run() {
  local why status
  why=$(why_not)
  [ -z "$why" ] || { not_run "$why"; return; }
  mkdir -p "$(dirname "$kLock")"
  exec 9>"$kLock"
  flock -w 600 9 || { say "another volume run held $kLock for 10 minutes"; return 1; }
  # Once the other runs of this script are done: a glusterd of another kind.
  why=$(why_not now)
  [ -z "$why" ] || { not_run "$why"; return; }
  trap finish EXIT
  trap 'exit 1' INT TERM HUP
  start || return 1
  # CMD in a process group of its own, so that it and every child it left
  # end before the mounts are taken down.
  QX_VOLUME=$dir setsid --wait timeout -k 5 "$kRunSeconds" "$@" &
  group=$!
  wait "$group"
  status=$?
  [ "$status" = 124 ] && say "$1 ran past ${kRunSeconds}s and was ended"
  return "$status"
}

[ $# -ge 1 ] || { sed -n '2,10p' "$0"; exit 2; }
command=$1
shift
case "$command" in
  check)
    why=$(why_not now)
    [ -z "$why" ] || { echo "$why"; exit 1; }
    ;;
  start | stop | run)
    [ $# -ge 1 ] || { sed -n '2,10p' "$0"; exit 2; }
    dir=$(realpath -m "$1")
    shift
    if [ "$command" = start ]; then
      start || { stop; exit 1; }
    else
      "$command" "$@"
    fi
    ;;
  *)
    sed -n '2,10p' "$0"
    exit 2
    ;;
esac
