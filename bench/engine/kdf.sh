#!/usr/bin/env bash
# Times the key derivation, ours against OpenSSL's scrypt, at the costs a
# container uses (engine_kdf_bench: one interleaved run, best and median), and
# Python's hashlib.scrypt (OpenSSL's code again) at the same cost for a third
# view. A Windows build of engine_kdf_bench, when given, runs under Wine (CNG's
# PBKDF2 around the same mixing step, in the 32-bit program).
#
#   bench/engine/kdf.sh [RUNS] [WINDOWS_BENCH_EXE]
#
# The Windows build leaves bench/ out (no Google Benchmark for mingw); after
# scripts/build.sh win, the Windows bench is one command:
#   i686-w64-mingw32-g++-posix -std=c++17 -O2 -I. -DWIN32_LEAN_AND_MEAN -DNOMINMAX \
#     bench/engine/KdfBench.cpp build-win/engine/libkagiroku_engine.a -lbcrypt -static \
#     -o build-win/bin/engine_kdf_bench.exe
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-5}
bench=$root/build/bin/engine_kdf_bench
if [ ! -x "$bench" ]; then
  echo "kdf: $bench not found (cmake --build build --target engine_kdf_bench)" >&2
  exit 2
fi

"$bench" "$runs" 18 19 20
python3 - "$runs" <<'PY'
import hashlib, sys, time
runs = int(sys.argv[1])
for logn in (18, 19):
    n, r, p = 1 << logn, 8, 1
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        hashlib.scrypt(b"correct horse battery staple", salt=bytes(range(1, 17)), n=n, r=r, p=p,
                       maxmem=129 * r * n + (1 << 20), dklen=64)
        times.append(time.perf_counter() - start)
    times.sort()
    print(f"Python hashlib.scrypt 2^{logn}: {times[0]:.3f} / {times[len(times) // 2]:.3f} s (best / median)")
PY
if [ $# -ge 2 ]; then
  bash "$root/scripts/wine-run.sh" "$2" "$runs" 18 19 | tr -d '\r'
fi
