#!/usr/bin/env bash
# Builds and runs every test: native, native with ASan/UBSan, and the Windows
# build under Wine, with a short run of every fuzzer. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

bash scripts/wine-prefix.sh

bash scripts/build.sh native
(cd build && ctest --output-on-failure -j "$jobs")

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKAGIROKU_SANITIZE=ON -DKAGIROKU_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs")

# Every fuzzer briefly (30 s each) on the checked-in corpus; a crash fails the run.
bash scripts/fuzz.sh ci

bash scripts/build.sh win
(cd build-win && ctest --output-on-failure -j "$jobs")
