#!/usr/bin/env bash
# Checks the sources' style, then builds and runs every test: native, native with
# ASan/UBSan, the threaded parts with TSan, and the Windows build under Wine (the presets of CMakePresets.json),
# with a short run of every fuzzer. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

# One style for every C and C++ source (.clang-format); fails on code out of it.
bash scripts/format.sh --check

bash scripts/wine-prefix.sh

bash scripts/build.sh native
ctest --preset native -j "$jobs"

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

# The threaded parts under ThreadSanitizer: the write-behind thread, and the
# runs and checks whose work goes on a second thread under the progress view.
# Only those tests are built and run, to keep the cost small.
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build-tsan/bin/engine_tests --gtest_filter='ReadAhead.*:WriteBehind.*:PieceRun.*:SealedContainer.*:WriterTest.*:ReaderTest.*:OnePassWriter.*:*RoundTripTest.*'
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build-tsan/tests/ui/nolha/ui_tests --gtest_filter='Formats.*:RunCommand.*'
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build-tsan/bin/lha_tests --gtest_filter='LhaStream.AStop*'

# Every fuzzer briefly (30 s each) on the checked-in corpus; a crash fails the run.
bash scripts/fuzz.sh ci

bash scripts/build.sh win
ctest --preset windows -j "$jobs"

# The release artefacts of HEAD, built twice in clean clones, are the same bytes.
bash scripts/reproduce.sh
