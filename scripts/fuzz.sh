#!/usr/bin/env bash
# Fuzzing of every reader of outside bytes (harnesses in fuzz/).
#
#   scripts/fuzz.sh ci                      each harness for FUZZ_CI_SECONDS (default 30, at
#                                           most 60) from the checked-in corpus and fresh seeds
#   scripts/fuzz.sh long SECONDS [NAME...]  each harness (or the named ones) for SECONDS, one
#                                           after the other; what a run finds is kept in
#                                           build-fuzz/work/NAME/ and the next run goes on from it;
#                                           with FUZZ_RUNS=N a harness also stops after N executions;
#                                           with FUZZ_WORKER=K (while another run of the harness goes on)
#                                           a second process on the same corpus, logged in NAME-K.log
#   scripts/fuzz.sh build                   only build
#
# The harnesses are built in build-fuzz with clang, libFuzzer, ASan and UBSan (the
# preset fuzz of CMakePresets.json).
# Seeds are containers, settings files and archives made by the engine, the
# settings store and the LHA codec (fuzz_make_seeds). A crash or a broken
# invariant is saved as build-fuzz/artifacts/NAME/crash-*; replay it with
#   build-fuzz/bin/fuzz_NAME build-fuzz/artifacts/NAME/crash-...
# and, once fixed, add the file to tests/fuzz/regressions/NAME/ so that ctest
# replays it in every build. A small set of interesting inputs goes to
# fuzz/corpus/NAME/ (a few KB each), e.g. after a long run:
#   build-fuzz/bin/fuzz_NAME -merge=1 NEW_FOLDER fuzz/corpus/NAME build-fuzz/work/NAME
# The script fails when any harness found a crash. It runs one fuzzer at a time.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-ci}
build=build-fuzz

build_harnesses() {
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "${FUZZ_BUILD_JOBS:-2}"
  rm -rf "$build/seeds" "$build/peer-archives"
  # Archives of the other methods and header levels, from the peer the LHA tests use.
  local archives=()
  if command -v jlha >/dev/null; then
    mkdir -p "$build/peer-archives"
    head -c 3000 README.md >"$build/peer-archives/readme.txt"
    printf 'kagi' >"$build/peer-archives/tiny.bin"
    for kind in c0o6 c1o7 c2o5; do
      (cd "$build/peer-archives" && jlha "$kind" "$kind.lzh" readme.txt tiny.bin >/dev/null 2>&1) &&
        archives+=("$build/peer-archives/$kind.lzh")
    done
  fi
  "$build/bin/fuzz_make_seeds" "$build/seeds" "${archives[@]}" >/dev/null
}

# The longest input each harness is given: containers of a few blocks, small
# settings files, archives of a few members, one command line.
max_len() {
  case $1 in
    container_*|stub|lha_*) echo 24576 ;;
    sealed_stream) echo 70000 ;;  # two chunks of 64 KiB
    settings) echo 2048 ;;
    unlha_command_line) echo 1024 ;;
    *) echo 4096 ;;
  esac
}

# run NAME SECONDS WORKDIR: one harness; prints its execution count.
run() {
  local name=$1 seconds=$2 work=$3
  local log="$build/logs/$name${FUZZ_WORKER:+-$FUZZ_WORKER}.log"
  mkdir -p "$work" "$build/artifacts/$name" "$build/logs"
  local corpus=()
  for dir in "fuzz/corpus/$name" "$build/seeds/$name"; do
    [ -d "$dir" ] && corpus+=("$dir")
  done
  local status=0
  local limit=()
  [ -n "${FUZZ_RUNS:-}" ] && limit=(-runs="$FUZZ_RUNS")
  local start=$SECONDS
  # The fuzzer's scratch files go to /dev/shm through the harness; TMPDIR for the rest.
  nice -n 5 "$build/bin/fuzz_$name" -max_total_time="$seconds" "${limit[@]}" -max_len="$(max_len "$name")" \
    -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$name/" "$work" "${corpus[@]}" >"$log" 2>&1 || status=$?
  local runs cov
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)
  printf '%-22s %12s executions %7ss  %-22s %s\n' "$name" "${runs:-?}" "$((SECONDS - start))" "${cov:-}" \
    "$([ $status -eq 0 ] && echo ok || echo "CRASH (see $log)")"
  return $status
}

harnesses() {
  for f in "$build"/bin/fuzz_*; do
    local name=${f##*/fuzz_}
    [ "$name" = make_seeds ] || echo "$name"
  done
}

build_harnesses
failed=0
case $mode in
  build) exit 0 ;;
  ci)
    seconds=${FUZZ_CI_SECONDS:-30}
    [ "$seconds" -le 60 ] || seconds=60
    for name in $(harnesses); do
      rm -rf "$build/ci/$name"
      run "$name" "$seconds" "$build/ci/$name" || failed=1
    done
    ;;
  long)
    seconds=${2:?usage: fuzz.sh long SECONDS [NAME...]}
    shift 2
    names=${*:-$(harnesses)}
    for name in $names; do
      run "$name" "$seconds" "$build/work/$name" || failed=1
    done
    ;;
  *)
    echo "usage: $0 ci | long SECONDS [NAME...] | build" >&2
    exit 2
    ;;
esac
exit $failed
