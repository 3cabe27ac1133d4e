#!/usr/bin/env bash
# Runs a Windows test program on a Wine desktop of its own under its own Xvfb, so that its
# windows show even while other Wine programs of the same prefix run without a display.
# Passes when the GoogleTest report says PASSED and nothing FAILED (the desktop launcher does not
# hand the exit code back).
#   run-with-desktop.sh PROGRAM.exe
set -uo pipefail
program=$(readlink -f "$1")
log=$(mktemp)
trap 'rm -f "$log"' EXIT
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
cd "$(dirname "$program")"
xvfb-run -a wine explorer "/desktop=UnlhaTest$$,800x600" "$(basename "$program")" 2>&1 | tr -d '\r' | tee "$log"
grep -q '^\[  PASSED  \]' "$log" && ! grep -q '^\[  FAILED  \]' "$log"
