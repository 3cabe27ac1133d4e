#!/usr/bin/env bash
# Runs one Windows test program of the window under a display of its own: an
# Xvfb server on a free display number and a Wine virtual desktop, so that the
# program and the window it drives share one desktop of a known size.
#   run-under-xvfb.sh PROGRAM.exe [ARGS...]
# Passes when the program's GoogleTest report says PASSED and nothing FAILED
# (Wine's desktop launcher does not hand the exit code back). The Windows code
# page follows KAGIROKU_UI_LANG (default ja_JP.UTF-8: code page 932; e.g.
# en_US.UTF-8 gives 1252).
set -euo pipefail
program=$(readlink -f "$1")
shift

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }

export DISPLAY=":$(head -n1 "$work/display")"
export LANG=${KAGIROKU_UI_LANG:-ja_JP.UTF-8} LC_ALL=${KAGIROKU_UI_LANG:-ja_JP.UTF-8}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
cd "$(dirname "$program")"
wine explorer "/desktop=KagiRokuUi$$,1024x768" "$(basename "$program")" "$@" 2>&1 | tr -d '\r' | tee "$work/log"
grep -q '^\[  PASSED  \]' "$work/log" && ! grep -q '^\[  FAILED  \]' "$work/log"
