#!/usr/bin/env bash
# How soon an extraction stops on SIGINT or SIGTERM, inside one large member: a container holding
# a small .lzh whose one member unpacks to SIZE_MIB MiB of zeros (a decompression bomb) is
# restored with --extract; once the member's temporary file has grown past 64 MiB the signal is
# sent, and the time until the program has exited is taken. Target: every round below 0.5 s.
# Each round also checks what the program promises then: status 130, the restored .lzh kept,
# nothing of the member left, and a message that says so.
#   bench/lha/cancel.sh [KAGIROKU] [WORK_FOLDER]
# Environment: SIZE_MIB (default 2048, at most 4095), ROUNDS (default 6, signals alternate INT and TERM).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(readlink -f "${1:-$here/../../build/bin/kagiroku}")
work=${2:-/tmp/kagiroku-cancel-bench}
size_mib=${SIZE_MIB:-2048}
rounds=${ROUNDS:-6}
[ -x "$program" ] || { echo "no kagiroku at $program (build first)"; exit 2; }
mkdir -p "$work"
cd "$work"
echo "bench password" > pw

if [ ! -f bomb.k ]; then
  echo "making a bomb of $size_mib MiB..."
  rm -f bomb.bin
  truncate -s "${size_mib}M" bomb.bin
  "$program" encrypt -z --kdf-cost 10 --password-file pw -o bomb.k bomb.bin 2>/dev/null
  rm -f bomb.bin
fi
echo "container: $(stat -c %s bomb.k) bytes for $size_mib MiB unpacked"

worst=0
for ((round = 1; round <= rounds; round++)); do
  signal=$([ $((round % 2)) -eq 1 ] && echo INT || echo TERM)
  rm -rf run && mkdir run && cp bomb.k run/
  "$program" decrypt --extract --password-file pw run/bomb.k 2>run.err &
  pid=$!
  # Wait until the member is being written and is past 64 MiB.
  for ((i = 0; i < 6000; i++)); do
    temp=$(find run -name '~lh*.tmp' -size +65536k 2>/dev/null | head -n 1)
    [ -n "$temp" ] && break
    sleep 0.01
  done
  [ -n "$temp" ] || { echo "round $round: the member was never seen being written"; kill "$pid"; exit 1; }
  sent=$(date +%s.%N)
  kill -s "$signal" "$pid"
  status=0
  wait "$pid" || status=$?
  ended=$(date +%s.%N)
  took=$(awk -v a="$sent" -v b="$ended" 'BEGIN { printf "%.3f", b - a }')
  left=$(find run -name '~lh*' | wc -l)
  kept=$([ -f run/bomb.lzh ] && echo yes || echo no)
  said=$(grep -c 'is kept' run.err || true)
  printf 'round %d  SIG%-4s  stopped in %s s  status %d  .lzh kept: %s  member left: %d  message: %s\n' \
    "$round" "$signal" "$took" "$status" "$kept" "$left" "$([ "$said" -gt 0 ] && echo says so || echo MISSING)"
  if [ "$status" -ne 130 ] || [ "$kept" != yes ] || [ "$left" -ne 0 ] || [ "$said" -eq 0 ] || [ -f run/bomb.bin ]; then
    echo "round $round: wrong outcome"; cat run.err; exit 1
  fi
  worst=$(awk -v a="$worst" -v b="$took" 'BEGIN { print (b > a ? b : a) }')
done
echo "worst: $worst s (target < 0.5 s)"
awk -v w="$worst" 'BEGIN { exit !(w < 0.5) }'
