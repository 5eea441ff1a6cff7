#!/usr/bin/env bash
# The real program under Xvfb: its window and title, the right-to-left
# layout on a screenshot, each button changing only its label's pixels, the
# greeting reaching ALSA (pointed at a file), the window without its
# greeting, the window with the source tree's kit/ out of reach, a click
# while the window is being shown, which waits for the greeting, and the
# menu item ending the process with exit code 0.
#   e2e_test.sh PATH/TO/telmo
set -euo pipefail

program=$(realpath "$1")
source_tree=$(realpath "$(dirname "$0")/../..")

if [ -z "${QX_E2E_DISPLAY:-}" ]; then
  for tool in Xvfb xdotool import compare; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is missing (scripts/setup.sh installs it)"
      exit 77
    fi
  done
  QX_E2E_DISPLAY=1 exec "$source_tree/tools/virtual_display.sh" "$0" "$@"
fi

convert=/usr/bin/convert  # ImageMagick's own
title="برنامج TELMO الاصدار الاول"
client_width=521  # 527 less the frame
menu_height=20
window_x=13 window_y=36  # the client area's corner on the screen: 10, 10 and the frame

source "$source_tree/tests/support/checks.sh"

# ALSA's default device writes what is played to a file.
mkdir -p "$work/home"
cat >"$work/home/.asoundrc" <<EOF
pcm.!default { type file slave.pcm "null" file "$work/OUT" format "raw" }
EOF
export HOME=$work/home XDG_CONFIG_HOME=$work/home
unset ALSA_CONFIG_PATH
# Without a runtime folder of its own the program makes a private one.
mkdir -p "$work/tmp"
export TMPDIR=$work/tmp
unset XDG_RUNTIME_DIR

# The first shown window of that name, "" after 10 s. Looked for again at
# once, not every half second as --sync does, so that what follows comes
# while a window is still being shown.
shown_window() {
  local w=""
  for _ in $(seq 2000); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    [ -n "$w" ] && break
    sleep 0.005
  done
  echo "$w"
}

# Starts a command from a folder and waits for the program's window: sets
# pid, wid.
start() { # folder command...
  local folder=$1
  shift
  (cd "$folder" && exec "$@" 2>"$work/stderr") &
  pid=$!
  wid=$(shown_window TELMO)
  [ -z "$wid" ] || painted || fail "the window was not painted"
}

# Waits until the window shows its controls: the about button's face is
# light.
painted() {
  local x y w h
  read -r x y w h <<<"$about_button"
  for _ in $(seq 200); do
    shot "$work/painted.png"
    awk -v m="$("$convert" "$work/painted.png" -crop "${w}x${h}+$((client_width - x - w))+$((y + menu_height))" +repage \
      -colorspace Gray -format "%[fx:mean]" info:)" 'BEGIN { exit !(m > 0.5) }' && return 0
    sleep 0.05
  done
  return 1
}

# Ends the program that start started.
stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}

shot() { import -window "$wid" "$1"; }

# Pixels that differ between two images.
differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

# The window rectangle of a control, given as the program places it: x from
# the client area's right edge, y below the menu bar.
rect() { # x y width height -> x0,y0 x1,y1
  local x0=$((client_width - $1 - $3)) y0=$(($2 + menu_height))
  echo "$x0,$y0 $((x0 + $3 - 1)),$((y0 + $4 - 1))"
}

# Each button with its label: name x y width height, then the label's.
controls=(
  "btn1 368 281 100 30 lbl1 22 54 115 28"
  "btn2 38 281 124 32 lbl2 4 6 179 30"
  "btn3 352 323 160 32 lbl3 41 103 78 24"
  "btn4 366 230 100 30 lbl4 207 106 87 25"
  "btn5 220 325 100 30 lbl5 216 9 107 26"
  "btn6 216 256 100 30 lbl6 208 55 104 32"
  "btn7 43 233 113 33 lbl7 8 152 286 32"
  "btn8 17 322 178 33 lbl8 372 5 144 30"
)
about_button="191 388 138 38"

# Clicking focuses a button, which repaints it: buttons are left out of the
# comparison, and so is the label that is to change.
masked() { # image label-rect out
  local draw=()
  for c in "${controls[@]}" "x $about_button"; do
    read -r _ x y w h _ <<<"$c"
    draw+=(-draw "rectangle $(rect "$x" "$y" "$w" "$h")")
  done
  "$convert" "$1" -fill black "${draw[@]}" -draw "rectangle $2" "$3"
}

# Clicks a button and checks that only its label's pixels change.
click_changes_only_its_label() { # control line
  read -r name x y w h label lx ly lw lh <<<"$1"
  local cx=$((client_width - x - w / 2)) cy=$((y + menu_height + h / 2))
  local before=$work/before.png after=$work/after.png
  shot "$before"
  xdotool mousemove --window "$wid" "$cx" "$cy" click 1
  for _ in $(seq 20); do
    shot "$after"
    [ "$(differing "$before" "$after")" != 0 ] && break
    sleep 0.05
  done
  sleep 0.1
  shot "$after"
  local r
  r=$(rect "$lx" "$ly" "$lw" "$lh")
  local crop="${lw}x${lh}+${r%%,*}+$((ly + menu_height))"
  "$convert" "$before" -crop "$crop" +repage "$work/label_before.png"
  "$convert" "$after" -crop "$crop" +repage "$work/label_after.png"
  [ "$(differing "$work/label_before.png" "$work/label_after.png")" != 0 ] || fail "$name did not change $label"
  masked "$before" "$r" "$work/rest_before.png"
  masked "$after" "$r" "$work/rest_after.png"
  local rest
  rest=$(differing "$work/rest_before.png" "$work/rest_after.png")
  [ "$rest" = 0 ] || fail "$name changed $rest pixels outside $label"
}

# The darkest pixel of a region, 0 (black) to 1 (white).
darkest() { "$convert" "$1" -crop "$2" +repage -colorspace Gray -format "%[fx:minima]" info:; }

echo "-- the program with its greeting"
mkdir -p "$work/run"
start "$work/run" "$program"
[ -n "$wid" ] || { fail "no window appeared"; cat "$work/stderr"; exit 1; }
[ "$(xdotool getwindowname "$wid")" = "$title" ] || fail "title is '$(xdotool getwindowname "$wid")'"

# The greeting has played before the loop starts: all its samples are there.
wav=$(dirname "$program")/Besm.wav
greeting_played() {
  for _ in $(seq 100); do
    [ "$(stat -c %s "$work/OUT" 2>/dev/null || echo 0)" -ge $(($(stat -c %s "$wav") - 44)) ] && break
    sleep 0.05
  done
  cmp -s <(tail -c +45 "$wav") "$work/OUT"
}
greeting_played || fail "the greeting's samples did not arrive at ALSA"
[ ! -s "$work/stderr" ] || fail "the program wrote to standard error: $(cat "$work/stderr")"
[ "$(stat -c %a "$work/tmp/telmo-runtime-$(id -u)")" = 700 ] || fail "no private runtime folder"

shot "$work/window.png"
# Right to left: the menu's one title stands at the right end of the bar.
awk -v r="$(darkest "$work/window.png" "60x${menu_height}+$((client_width - 60))+0")" \
  -v l="$(darkest "$work/window.png" "60x${menu_height}+0+0")" 'BEGIN { exit !(r < 0.4 && l > 0.6) }' ||
  fail "the menu title is not at the right end of the menu bar"

for c in "${controls[@]}"; do click_changes_only_its_label "$c"; done
shot "$work/pressed.png"

echo "-- the menu item ends the program"
# The popup opens under its title at the right end of the bar; Down and
# Return choose its one item. A popup slow to open gets another try.
ended=""
for _ in 1 2 3; do
  xdotool mousemove --window "$wid" $((client_width - 15)) 10 click 1
  sleep 0.3
  xdotool key Down Return
  if timeout 2 tail --pid="$pid" -f /dev/null; then
    ended=1
    break
  fi
  xdotool key Escape
done
if [ -n "$ended" ]; then
  code=0
  wait "$pid" || code=$?
  [ "$code" = 0 ] || fail "exit code $code after the menu item"
else
  fail "the program did not end from the menu item"
  kill "$pid"
fi
pid=""

echo "-- the program without its greeting"
mkdir -p "$work/bare"
cp "$program" "$(dirname "$program")/fonts.conf" "$work/bare/"
rm -f "$work/OUT"
start "$work/bare" "$work/bare/$(basename "$program")"
if [ -n "$wid" ]; then
  click_changes_only_its_label "${controls[0]}"
  [ ! -e "$work/OUT" ] || fail "something was played without Besm.wav"
else
  fail "no window appeared without Besm.wav: $(cat "$work/stderr")"
fi
stop

echo "-- the window with the source tree's kit/ out of reach"
# An empty folder is mounted over kit/ for the program alone: it looks
# exactly as it did with its every button pressed.
hide_kit=(unshare --mount --map-root-user sh -c 'mount -t tmpfs none "$0" && exec "$@"' "$source_tree/kit")
if "${hide_kit[@]}" true 2>/dev/null; then
  rm -f "$work/OUT"
  start "$work/run" "${hide_kit[@]}" "$program"
  if [ -n "$wid" ]; then
    greeting_played || fail "the greeting did not play with kit/ out of reach"
    for c in "${controls[@]}"; do click_changes_only_its_label "$c"; done
    shot "$work/pressed_without_kit.png"
    differ=$(differing "$work/pressed.png" "$work/pressed_without_kit.png")
    [ "$differ" = 0 ] || fail "$differ pixels differ with kit/ out of reach"
  else
    fail "no window appeared with kit/ out of reach"
  fi
  stop
else
  echo "skipped: no mount namespace can be made here (unshare)"
fi

echo "-- a click while the window is being shown runs after the greeting"
# The about button is clicked every few milliseconds from before the window
# is there, at its place on the screen (the window stands at 10, 10, and
# there is no window manager), each click a press and a release at once: its
# box comes up only once the greeting has played all its samples.
rm -f "$work/OUT"
read -r x y w h <<<"$about_button"
clicks=()
for _ in $(seq 3000); do clicks+=(mousedown 1 mouseup 1 sleep 0.002); done
xdotool mousemove $((window_x + client_width - x - w / 2)) $((window_y + menu_height + y + h / 2)) "${clicks[@]}" &
clicker=$!
start "$work/run" "$program"
box=$(shown_window "حول المبرمج")
played=$(cmp -s <(tail -c +45 "$wav") "$work/OUT" && echo yes || true)
kill "$clicker"
wait "$clicker" 2>/dev/null || true
if [ -n "$box" ]; then
  [ "$played" = yes ] || fail "the click ran before the greeting had played"
else
  fail "the clicks on the about button were lost"
fi
stop

finish
echo "all end-to-end checks passed"
