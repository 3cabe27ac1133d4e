#!/usr/bin/env bash
# The stub's restore against the command line's on one executable format-1
# container of 100 MiB: the stub's POSIX console build (the same logic as the
# MS-DOS and Windows parts) must take at most twice as long as
# `kagiroku decrypt`. Both restore through a file of their own, flushed and
# renamed. Uses hyperfine; costs about 300 MiB under the build tree.
#
#   bench/stub/restore.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
stub=$build/bin/kagiroku_stub
kagiroku=$build/bin/kagiroku
work=$(mktemp -d "$build/kagiroku-stub-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
password=Bench-Pass_12
(umask 077 && printf '%s\n' "$password" >"$work/pw")
head -c $((100 * 1024 * 1024)) /dev/urandom >"$work/big.bin"
"$kagiroku" encrypt --format 1 --exe --password-file "$work/pw" -o "$work/big.exe" "$work/big.bin" 2>/dev/null
mv "$work/big.bin" "$work/orig.bin"

# The stub takes its own path from argv[0].
stub_run="bash -c 'exec -a $work/big.exe $stub $password > /dev/null'"
cli_run="$kagiroku decrypt --password-file $work/pw $work/big.exe 2>/dev/null"
eval "$stub_run"; cmp "$work/orig.bin" "$work/big.bin"; rm "$work/big.bin"
eval "$cli_run"; cmp "$work/orig.bin" "$work/big.bin"; rm "$work/big.bin"

hyperfine --warmup 2 --runs "${RUNS:-15}" --prepare "rm -f $work/big.bin" \
  --export-json "$work/times.json" -n stub "$stub_run" -n cli "$cli_run"
ratio=$(python3 -c 'import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
print("%.2f" % (r["stub"]["median"] / r["cli"]["median"]))' "$work/times.json")
echo "stub / kagiroku decrypt (medians): $ratio (target: at most 2)"
python3 -c "import sys; sys.exit(0 if float('$ratio') <= 2 else 1)"
