#!/usr/bin/env bash
# Draws the program's icon, a crescent and a star on green, at 256 pixels
# and scales it down to each size asked for: OUT_DIR/SIZE.png.
#   make_icon.sh CONVERT OUT_DIR SIZE...
set -euo pipefail
convert=$1 out=$2
shift 2
mkdir -p "$out"
# Drawn on a 48-unit grid.
scale="scale $(awk 'BEGIN { print 256 / 48 }'),$(awk 'BEGIN { print 256 / 48 }')"
gold="#e8c35a"
# No time stamps, so that the same drawing gives the same file.
png=(-strip -define png:exclude-chunks=date,time)
"$convert" -size 256x256 xc:none \
  -draw "$scale fill '#0d5c3f' stroke '#083826' stroke-width 1.5 roundrectangle 2,2 46,46 9,9" \
  -draw "$scale fill '$gold' path 'M 30.5 9.2 A 15 15 0 1 0 38.8 30.5 A 12 12 0 1 1 30.5 9.2 Z'" \
  -draw "$scale fill '$gold' path 'M 33 15 L 34.3 18.9 L 38.4 18.9 L 35.1 21.3 L 36.3 25.2 L 33 22.8 L 29.7 25.2 L 30.9 21.3 L 27.6 18.9 L 31.7 18.9 Z'" \
  "${png[@]}" "$out/256.png"
for size in "$@"; do
  [ "$size" = 256 ] || "$convert" "$out/256.png" -resize "${size}x${size}" "${png[@]}" "$out/$size.png"
done
