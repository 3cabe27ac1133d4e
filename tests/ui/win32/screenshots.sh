#!/usr/bin/env bash
# Takes the screenshots of the three tabs and turns them into PNG files.
#   screenshots.sh KagiRokuScreenshots.exe OUTPUT_FOLDER
set -euo pipefail
program=$(readlink -f "$1")
out=$2
here=$(dirname "$(readlink -f "$0")")
bash "$here/run-under-xvfb.sh" "$program"
mkdir -p "$out"
shots="$(dirname "$program")/uitest/Screenshots"
for tab in encrypt decrypt settings hint; do
  convert "$shots/$tab.bmp" "$out/$tab.png"
  echo "$out/$tab.png"
done
