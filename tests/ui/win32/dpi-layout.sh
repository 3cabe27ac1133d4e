#!/usr/bin/env bash
# Runs the window's layout test at four resolutions in a Wine prefix of its
# own (the test changes its LogPixels, which other tests must not see), and
# keeps the screenshots at 96 and 192 dpi, in Japanese and English, as PNG files.
#   dpi-layout.sh KagiRokuDpiTests.exe PREFIX OUTPUT_FOLDER
set -euo pipefail
program=$(readlink -f "$1")
export WINEPREFIX=$(readlink -f "$2")
out=$3
here=$(dirname "$(readlink -f "$0")")
(cd "$here/../../.." && bash scripts/wine-prefix.sh)
bash "$here/run-under-xvfb.sh" "$program"
mkdir -p "$out"
# The Japanese window, and the English one (its names end in "-en").
for lang in "" En; do
  suffix=${lang:+-en}
  for dpi in 96 192; do
    convert "$(dirname "$program")/uitest/DpiLayout$lang$dpi/encrypt-$dpi.bmp" "$out/encrypt-$dpi-dpi$suffix.png"
    echo "$out/encrypt-$dpi-dpi$suffix.png"
  done
done
