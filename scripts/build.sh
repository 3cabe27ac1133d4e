#!/usr/bin/env bash
# Builds everything: the native build (build/) and the Windows build (build-win/),
# as the presets of CMakePresets.json configure them.
#   scripts/build.sh            both builds
#   scripts/build.sh native     only the native build
#   scripts/build.sh win        only the Windows build
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
what=${1:-all}

if [ "$what" = all ] || [ "$what" = native ]; then
  cmake --preset native >/dev/null
  cmake --build --preset native -j "$jobs"
fi
if [ "$what" = all ] || [ "$what" = win ]; then
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j "$jobs"
fi
