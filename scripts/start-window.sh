#!/usr/bin/env bash
# Builds the Windows program and opens its window under Wine. Files named on
# the command line are passed on to the window, which places the first one it
# can (a container on the decrypt tab, any other file on the encrypt tab).
# Without a display it says so and shows the command-line program instead.
#   scripts/start-window.sh [FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null

if [ -z "${DISPLAY:-}" ]; then
  echo "KagiRoku: no display (DISPLAY is not set), so the window cannot open." >&2
  echo "Here is the command-line program instead:" >&2
  bash scripts/build.sh native >/dev/null
  exec build/bin/kagiroku --help
fi

# The Windows preset, as scripts/build.sh uses it, but only the program and its library.
build=${KAGIROKU_WIN_BUILD:-build-win}  # another folder may be named for a private build
cmake --no-warn-unused-cli --preset windows -B "$build" >/dev/null
cmake --build "$build" --target KagiRoku unlha32 >/dev/null

bash scripts/wine-prefix.sh

files=()
for f in "$@"; do
  files+=("$(LANG=ja_JP.UTF-8 WINEDEBUG=-all winepath -w "$(readlink -f "$f")")")
done
exec bash scripts/wine-run.sh "$build"/bin/KagiRoku.exe "${files[@]}"
