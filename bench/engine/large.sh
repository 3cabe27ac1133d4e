#!/usr/bin/env bash
# Format 2 past the 2 GiB line: a sparse file of 2 GiB + 1 MiB + 5 bytes (its
# last MiB random) is encrypted and restored by the command line, and the
# restored file must equal it. Costs about 4 GiB of disk under the build tree
# and a few seconds; not part of the test run.
#
#   bench/engine/large.sh [KAGIROKU]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
kagiroku=${1:-$root/build/bin/kagiroku}
work=$(mktemp -d "$root/build/kagiroku-large.XXXXXX")
trap 'rm -rf "$work"' EXIT
(umask 077 && printf 'large-password\n' >"$work/pw")
truncate -s $((2 * 1024 * 1024 * 1024)) "$work/big.bin"
head -c $((1024 * 1024 + 5)) /dev/urandom >>"$work/big.bin"
size=$(stat -c %s "$work/big.bin")
start=$(date +%s%N)
"$kagiroku" encrypt --kdf-cost 10 --password-file "$work/pw" -o "$work/big.k2" "$work/big.bin"
mid=$(date +%s%N)
mv "$work/big.bin" "$work/orig.bin"
"$kagiroku" decrypt --password-file "$work/pw" "$work/big.k2"
end=$(date +%s%N)
cmp "$work/orig.bin" "$work/big.bin"
echo "large: $size bytes through format 2 and back, identical"
awk -v e=$((mid - start)) -v d=$((end - mid)) 'BEGIN { printf "encrypt %.2f s, decrypt %.2f s\n", e / 1e9, d / 1e9 }'
# Format 1 refuses it before writing anything.
if "$kagiroku" encrypt --format 1 --password-file "$work/pw" -o "$work/big.k1" "$work/big.bin" 2>"$work/err"; then
  echo "large: format 1 took a file of 2 GiB or more" >&2; exit 1
fi
[ ! -e "$work/big.k1" ] && [ -z "$(find "$work" -name '*.~@@')" ] || { echo "large: format 1 left a file" >&2; exit 1; }
echo "format 1 refused it: $(cat "$work/err")"
