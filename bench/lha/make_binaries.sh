#!/usr/bin/env bash
# Writes a corpus of shared libraries of exactly SIZE bytes (default 50,000,000) to OUT: the
# libraries under /usr/lib, whole and in sorted order, cut at SIZE.
#   make_binaries.sh OUT [SIZE]
set -euo pipefail
out=$1
size=${2:-50000000}
export LC_ALL=C

find /usr/lib -type f -name '*.so*' -size +8k -print0 | sort -z | xargs -0 cat -- 2>/dev/null | head -c "$size" > "$out" || true
actual=$(stat -c %s "$out")
if [ "$actual" -ne "$size" ]; then
  echo "make_binaries: only $actual bytes of libraries found" >&2
  exit 1
fi
