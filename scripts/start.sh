#!/usr/bin/env bash
# Builds everything and starts the program. Until the window exists, this is the
# command-line program: with no arguments it prints its help.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
bash scripts/build.sh native >/dev/null
exec build/bin/kagiroku "${@:---help}"
