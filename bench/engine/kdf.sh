#!/usr/bin/env bash
# Times the key derivation at the sealed container's default cost: our Scrypt
# (OpenSSL natively), our ROMix between OpenSSL's PBKDF2 steps, and Python's
# hashlib.scrypt with the same password, salt and parameters. A Windows build
# of engine_kdf_bench, when given, runs under Wine (CNG's PBKDF2 + our ROMix).
#
#   bench/engine/kdf.sh [LOGN] [RUNS] [WINDOWS_BENCH_EXE]
#
# The Windows build leaves bench/ out (no Google Benchmark for mingw); after
# scripts/build.sh win, the Windows bench is one command:
#   i686-w64-mingw32-g++-posix -std=c++17 -O2 -I. -DWIN32_LEAN_AND_MEAN -DNOMINMAX \
#     bench/engine/KdfBench.cpp build-win/engine/libkagiroku_engine.a -lbcrypt -static \
#     -o build-win/bin/engine_kdf_bench.exe
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
logn=${1:-$(sed -n 's/.*KR2_LOGN_DEFAULT = \([0-9]*\).*/\1/p' "$root/engine/format/ContainerLayout.h")}
runs=${2:-3}
bench=$root/build/bin/engine_kdf_bench
if [ ! -x "$bench" ]; then
  echo "kdf: $bench not found (cmake --build build --target engine_kdf_bench)" >&2
  exit 2
fi

out=$("$bench" "$logn" "$runs")
echo "$out" | grep -v '^key '
key=$(echo "$out" | sed -n 's/^key //p')
python3 - "$logn" "$runs" "$key" <<'PY'
import hashlib, sys, time
logn, runs, ours = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
n, r, p = 1 << logn, 8, 1
best = None
for _ in range(runs):
    start = time.perf_counter()
    key = hashlib.scrypt(b"correct horse battery staple", salt=bytes(range(1, 17)), n=n, r=r, p=p,
                         maxmem=129 * r * n + (1 << 20), dklen=64)
    took = time.perf_counter() - start
    best = took if best is None else min(best, took)
if key.hex() != ours:
    sys.exit(f"Python hashlib.scrypt derives a different key: {key.hex()} (ours {ours})")
print(f"{'Python hashlib.scrypt':34s} {best * 1000:8.0f} ms")
PY
if [ $# -ge 3 ]; then
  out=$(bash "$root/scripts/wine-run.sh" "$3" "$logn" "$runs" | tr -d '\r')
  echo "$out" | grep -v '^key ' | tail -n +2
  if [ "$(echo "$out" | sed -n 's/^key //p')" != "$key" ]; then
    echo "kdf: the Windows build derives a different key" >&2
    exit 1
  fi
fi
