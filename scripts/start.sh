#!/usr/bin/env bash
# Builds everything (native and Windows) and starts the program: the window under
# Wine, with any files given passed on to it. Without a display it says so and
# shows the command-line program `kagiroku` instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
bash scripts/build.sh >/dev/null
exec bash scripts/start-window.sh "$@"
