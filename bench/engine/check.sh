#!/usr/bin/env bash
# check against decrypt: a format-2 container of 512 MiB (random bytes) is
# checked with `kagiroku check` (every part opened, nothing written) and
# restored with `kagiroku decrypt -o /dev/null`, five times each in turn, the best
# time kept. check must take at most as long as decrypt (within 5 %). Costs about 1 GiB of disk
# under the build tree; not part of the test run.
#
#   bench/engine/check.sh [KAGIROKU] [MIB]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
kagiroku=${1:-$root/build/bin/kagiroku}
mib=${2:-512}
work=$(mktemp -d "$root/build/kagiroku-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
(umask 077 && printf 'check-password\n' >"$work/pw")
head -c $((mib * 1024 * 1024)) /dev/urandom >"$work/plain.bin"
"$kagiroku" encrypt --kdf-cost 10 --password-file "$work/pw" -o "$work/box.k" "$work/plain.bin"
rm "$work/plain.bin"

# The two run in turn, five times each, so that both meet the same load; the
# best of each counts.
elapsed() {
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1
  t1=$(date +%s%N)
  echo $((t1 - t0))
}
check=0 decrypt=0
for _ in 1 2 3 4 5; do
  c=$(elapsed "$kagiroku" check --password-file "$work/pw" "$work/box.k")
  d=$(elapsed "$kagiroku" decrypt --password-file "$work/pw" -o /dev/null "$work/box.k")
  if [ "$check" -eq 0 ] || [ "$c" -lt "$check" ]; then check=$c; fi
  if [ "$decrypt" -eq 0 ] || [ "$d" -lt "$decrypt" ]; then decrypt=$d; fi
done
awk -v c="$check" -v d="$decrypt" -v m="$mib" \
  'BEGIN { printf "%d MiB: check %.3f s, decrypt -o /dev/null %.3f s (best of 5)\n", m, c / 1e9, d / 1e9 }'
# Both do the same work (every part opened and verified); 5 % covers the
# noise of a shared machine.
if [ "$check" -gt $((decrypt + decrypt / 20)) ]; then
  echo "check: slower than decrypt -o /dev/null" >&2
  exit 1
fi
