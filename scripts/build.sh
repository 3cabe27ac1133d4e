#!/usr/bin/env bash
# Builds everything: the native build (build/) and the Windows build (build-win/).
#   scripts/build.sh            both builds
#   scripts/build.sh native     only the native build
#   scripts/build.sh win        only the Windows build
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
what=${1:-all}

if [ "$what" = all ] || [ "$what" = native ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$jobs"
fi
if [ "$what" = all ] || [ "$what" = win ]; then
  cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
        -DCMAKE_BUILD_TYPE=Release -DKAGIROKU_BENCH=OFF >/dev/null
  cmake --build build-win -j "$jobs"
fi
