#!/usr/bin/env bash
# The Debian package that cpack makes of the build, and the program
# unpacked from it:
# - the package: its file list, its dependencies, lintian, the desktop entry;
# - cmake --install with a prefix and DESTDIR: the same files;
# - the unpacked tree: stripped binaries that find each other from their own
#   folder, and nothing that names the build or the source folder;
# - the unpacked program, started through bin/telmo from another folder under
#   Xvfb: the build's window pixel for pixel, once every occasion button has
#   been pressed, and the greeting played;
# - the same program as an ordinary user, meeting a failure: its log in that
#   user's state folder, not beside the program (root's folder).
#   package_test.sh BUILD_DIR VERSION PATH/TO/BUILT/telmo PATH/TO/BROKEN/libqx_user32.so
# With QX_PACKAGE_SHOT=FILE, the unpacked program's window is kept there.
set -euo pipefail

build=$(realpath "$1")
version=$2
built_program=$(realpath "$3")
broken=$(realpath "$4")
source=$(realpath "$(dirname "$0")/../..")

if [ -z "${QX_PACKAGE_DISPLAY:-}" ]; then
  for tool in cmake cpack dpkg-deb lintian desktop-file-validate readelf file Xvfb xdotool import compare setpriv; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is missing (scripts/setup.sh installs it)"
      exit 77
    fi
  done
  # The virtual display takes no X authority, so the ordinary user reaches it too.
  QX_PACKAGE_DISPLAY=1 exec "$source/tools/virtual_display.sh" "$0" "$@"
fi

source "$source/tests/support/checks.sh"
chmod 755 "$work"  # the ordinary user's run reaches into it

echo "-- the package"
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log"
  exit 1
}
deb=$work/out/telmo_${version}_amd64.deb
[ -f "$deb" ] || { fail "no $(basename "$deb"): $(ls "$work/out")"; exit 1; }

# Every file and link, with its mode and owner.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $1, $2, $6, $7, $8 }' | sort -k3 >"$work/files"
sort -k3 >"$work/want" <<EOF
lrwxrwxrwx root/root usr/bin/telmo -> ../lib/telmo/telmo
-rw-r--r-- root/root usr/lib/telmo/Besm.wav
-rw-r--r-- root/root usr/lib/telmo/fonts.conf
-rw-r--r-- root/root usr/lib/telmo/libqx_kernel32.so
-rw-r--r-- root/root usr/lib/telmo/libqx_sound.so
-rw-r--r-- root/root usr/lib/telmo/libqx_user32.so
-rw-r--r-- root/root usr/lib/telmo/libqx_winmm.so
-rwxr-xr-x root/root usr/lib/telmo/telmo
-rw-r--r-- root/root usr/share/applications/telmo.desktop
-rw-r--r-- root/root usr/share/doc/telmo/changelog.gz
-rw-r--r-- root/root usr/share/doc/telmo/copyright
-rw-r--r-- root/root usr/share/icons/hicolor/128x128/apps/telmo.png
-rw-r--r-- root/root usr/share/icons/hicolor/256x256/apps/telmo.png
-rw-r--r-- root/root usr/share/icons/hicolor/48x48/apps/telmo.png
-rw-r--r-- root/root usr/share/man/man1/telmo.1.gz
EOF
# dpkg-deb prints a link's target after its name, with "->" between.
diff "$work/want" <(sed 's/  *$//' "$work/files") || fail "the package's files differ (- wanted, + found)"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# From the binaries, by dpkg-shlibdeps (each with its version), and what the
# window needs that no binary links.
for p in "libqt6widgets6 (>=" "libqt6gui6 (>=" "libqt6core6 (>=" "libsndfile1 (>=" "libasound2 (>=" \
  "libffi8 (>=" "libstdc++6 (>=" "libc6 (>=" fonts-kacst fonts-liberation2 fontconfig; do
  [[ ", $depends," == *", $p"* ]] || fail "Depends lacks $p"
done
[ "$(dpkg-deb -f "$deb" Package Version Architecture | tr '\n' ' ')" = "Package: telmo Version: $version Architecture: amd64 " ] ||
  fail "control: $(dpkg-deb -f "$deb" Package Version Architecture)"

lintian --fail-on error "$deb" >"$work/lintian" 2>&1 || fail "lintian: $(cat "$work/lintian")"
echo "lintian: $(grep -c '^E:' "$work/lintian") errors, $(grep -c '^W:' "$work/lintian") warnings"
grep '^[EW]:' "$work/lintian" || true

echo "-- cmake --install with a prefix and DESTDIR: the same files there"
DESTDIR=$work/destdir cmake --install "$build" --prefix /opt/telmo >"$work/install.log" ||
  fail "cmake --install: $(cat "$work/install.log")"
diff <(awk '{ sub(/^usr\//, "", $3); print $3 }' "$work/want") <(cd "$work/destdir/opt/telmo" && find . ! -type d | sed 's|^\./||' | sort) ||
  fail "cmake --install laid out other files (- in the package, + installed)"
[ "$(cd / && "$work/destdir/opt/telmo/bin/telmo" --version)" = "telmo $version" ] ||
  fail "the installed program, started through its link, does not answer --version"

echo "-- the unpacked tree"
root=$work/root
dpkg -x "$deb" "$root"
lib=$root/usr/lib/telmo
desktop-file-validate "$root/usr/share/applications/telmo.desktop" >"$work/desktop" 2>&1 ||
  fail "desktop-file-validate: $(cat "$work/desktop")"
grep -q '^Name\[ar\]=' "$root/usr/share/applications/telmo.desktop" || fail "the desktop entry has no Arabic name"
for elf in "$lib"/telmo "$lib"/*.so; do
  name=${elf#"$lib/"}
  file -b "$elf" | grep -q ', stripped' || fail "$name is not stripped"
  runpath=$(readelf -d "$elf" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]/\2/p')
  want=""
  [ "$name" = telmo ] && want='$ORIGIN'
  [ "$runpath" = "$want" ] || fail "$name has the run path '$runpath'"
  # The sanitizers keep the source file names of their reports in the
  # binaries (QX_SANITIZED, from the build).
  [ -n "${QX_SANITIZED:-}" ] || ! grep -q -e "$build" -e "$source" "$elf" ||
    fail "$name names the build or the source folder"
done

# ALSA's default device writes what is played to a file.
home=$work/home
mkdir -p "$home"
cat >"$home/.asoundrc" <<EOF
pcm.!default { type file slave.pcm "null" file "$work/OUT" format "raw" }
EOF
export HOME=$home XDG_CONFIG_HOME=$home
unset ALSA_CONFIG_PATH FONTCONFIG_FILE XDG_STATE_HOME

# Starts a program from a folder and waits for its window: sets pid, wid.
start() { # folder program [prefix words...]
  local folder=$1 program=$2
  shift 2
  mkdir -p "$folder"
  (cd "$folder" && exec "$@" "$program" 2>"$work/stderr") &
  pid=$!
  wid=$(timeout 10 xdotool search --sync --onlyvisible --name "${QX_WINDOW_NAME:-TELMO}" | head -1) || true
}

# Once the greeting has played, presses each occasion button in the tab
# order with Space, and takes the window.
window_after_presses() { # out.png
  local wav=$lib/Besm.wav
  for _ in $(seq 100); do
    [ "$(stat -c %s "$work/OUT" 2>/dev/null || echo 0)" -ge $(($(stat -c %s "$wav") - 44)) ] && break
    sleep 0.05
  done
  cmp -s <(tail -c +45 "$wav") "$work/OUT" || fail "the greeting's samples did not arrive at ALSA"
  for n in $(seq 8); do
    xdotool key space
    [ "$n" = 8 ] || xdotool key Tab
  done
  sleep 0.5
  import -window "$wid" "$1"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
}

echo "-- the build's window and the unpacked program's"
rm -f "$work/OUT"
start "$work/build_run" "$built_program"
[ -n "$wid" ] || { fail "no window from the build's program: $(cat "$work/stderr")"; exit 1; }
window_after_presses "$work/built.png"
rm -f "$work/OUT"
start "$work/elsewhere" "$root/usr/bin/telmo"
[ -n "$wid" ] || { fail "no window from the unpacked program: $(cat "$work/stderr")"; exit 1; }
window_after_presses "$work/installed.png"
differ=$(compare -metric AE "$work/built.png" "$work/installed.png" null: 2>&1 || true)
[ "$differ" = 0 ] || fail "the unpacked program's window differs from the build's in $differ pixels"
[ -n "${QX_PACKAGE_SHOT:-}" ] && cp "$work/installed.png" "$QX_PACKAGE_SHOT"

echo "-- a failure of the unpacked program, run by an ordinary user"
# A second unpacked tree whose USER32 stand-in loses the window, so that
# the program meets a failure of its own; as installed, a folder the user
# cannot write.
failing=$work/failing
dpkg -x "$deb" "$failing"
failing_lib=$failing/usr/lib/telmo
cp "$broken" "$failing_lib/libqx_user32.so"
chmod -R a-w "$failing_lib"
user=()
if [ "$(id -u)" = 0 ]; then
  id=61000
  while getent passwd "$id" >/dev/null || getent group "$id" >/dev/null; do id=$((id + 1)); done
  user=(setpriv "--reuid=$id" "--regid=$id" --clear-groups)
fi
user_home=$work/user
mkdir -p "$user_home/run"
[ ${#user[@]} -eq 0 ] || chown -R "$id:$id" "$user_home"
chmod 700 "$user_home/run"
QX_WINDOW_NAME="Error" start "$work/user_elsewhere" "$failing/usr/bin/telmo" env HOME="$user_home" \
  XDG_CONFIG_HOME="$user_home" XDG_RUNTIME_DIR="$user_home/run" "${user[@]}"
if [ -n "$wid" ]; then
  [ "$(xdotool getwindowname "$wid")" = "Runtime Error" ] ||
    fail "the first box is '$(xdotool getwindowname "$wid")', not 'Runtime Error'"
  # The box may be shown anew while it settles: answer whichever is up.
  for _ in $(seq 20); do
    for box in $(xdotool search --onlyvisible --name "Error" 2>/dev/null); do
      xdotool key --window "$box" Return 2>/dev/null || true
    done
    timeout 0.5 tail --pid="$pid" -f /dev/null && break
  done
  code=0
  timeout 1 tail --pid="$pid" -f /dev/null || fail "the program did not end after its box"
  wait "$pid" || code=$?
  pid=""
  [ "$code" = 0 ] || fail "exit code $code after the failure"
else
  fail "no box for the failure: $(cat "$work/stderr")"
fi
log=$user_home/.local/state/telmo/ErrorLog.htm
if [ -f "$log" ]; then
  grep -q "No window is being defined" "$log" || fail "the log does not hold the failure: $(cat "$log")"
  [ "$(stat -c %a "$(dirname "$log")")" = 700 ] || fail "the state folder is not the user's alone"
else
  fail "no log in the user's state folder: $(find "$user_home" "$failing_lib" -name 'ErrorLog*')"
fi
[ ! -e "$failing_lib/ErrorLog.htm" ] || fail "a log beside the installed program"

finish
echo "all package checks passed"
