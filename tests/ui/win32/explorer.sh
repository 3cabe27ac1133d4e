#!/usr/bin/env bash
# Runs the Explorer-entry tests in a Wine prefix of their own: they write to the user's classes and Send To
# folder, which no other prefix (nor a developer's own ~/.wine) should see.
#   explorer.sh KagiRokuExplorerTests.exe PREFIX
set -euo pipefail
program=$(readlink -f "$1")
export WINEPREFIX=$(readlink -f "$2")
here=$(dirname "$(readlink -f "$0")")
(cd "$here/../../.." && bash scripts/wine-prefix.sh)
bash "$here/run-under-xvfb.sh" "$program"
