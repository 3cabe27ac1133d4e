#!/usr/bin/env bash
# Takes the screenshots of the three tabs, a hint and the generated-password dialog (in
# Japanese and English) and the progress dialog, as PNG files.
#   screenshots.sh KagiRokuScreenshots.exe OUTPUT_FOLDER
set -euo pipefail
program=$(readlink -f "$1")
out=$2
here=$(dirname "$(readlink -f "$0")")
bash "$here/run-under-xvfb.sh" "$program"
mkdir -p "$out"
shots="$(dirname "$program")/uitest"
for shot in Screenshots/encrypt Screenshots/decrypt Screenshots/settings Screenshots/hint Screenshots/generator \
  ScreenshotProgress/progress ScreenshotsEn/encrypt ScreenshotsEn/decrypt ScreenshotsEn/settings ScreenshotsEn/hint \
  ScreenshotsEn/generator; do
  name=$(basename "$shot")
  case $shot in ScreenshotsEn/*) name=$name-en ;; esac
  convert "$shots/$shot.bmp" "$out/$name.png"
  echo "$out/$name.png"
done
