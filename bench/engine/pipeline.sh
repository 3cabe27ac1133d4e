#!/usr/bin/env bash
# Times whole-file encryption and decryption with the `kagiroku` command line
# against openssl and cp on one file in /dev/shm, and shows peak memory.
#
#   bench/engine/pipeline.sh [KAGIROKU] [SIZE_MIB] [RUNS]
#
# KAGIROKU defaults to build/bin/kagiroku, SIZE_MIB to 512, RUNS to 3 (the
# fastest run of each command counts). Targets: encrypt <= 1.0x openssl,
# decrypt <= 1.5x cp, peak resident memory < 8 MiB.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
kagiroku=${1:-$root/build/bin/kagiroku}
size_mib=${2:-512}
runs=${3:-3}

for tool in "$kagiroku" openssl /usr/bin/time cp cmp; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "pipeline: $tool not found (build the command line first: scripts/build.sh native)" >&2
    exit 2
  fi
done

work=$(mktemp -d /dev/shm/kagiroku-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/enc"
printf 'bench-password\n' >"$work/password"
head -c "$((size_mib * 1024 * 1024))" /dev/urandom >"$work/data.bin"

# best_of NAME CLEANUP COMMAND...: runs COMMAND $runs times, keeping the fastest
# wall time (ns), the least CPU time (user + system, ns) and the largest peak
# RSS (KiB) in best_NAME, cpu_NAME and rss_NAME. CPU time shows the cost when
# other work shares the machine.
best_of() {
  local name=$1 cleanup=$2; shift 2
  local best="" cpu="" rss=0 start end t c r
  for _ in $(seq "$runs"); do
    eval "$cleanup"
    sync
    start=$(date +%s%N)
    /usr/bin/time -f '%M %U %S' -o "$work/time.out" "$@" >/dev/null 2>"$work/err.out" || {
      echo "pipeline: '$*' failed:" >&2; cat "$work/err.out" >&2; exit 1; }
    end=$(date +%s%N)
    t=$(( end - start ))
    read -r r c < <(tail -n 1 "$work/time.out" | awk '{ printf "%d %d\n", $1, ($2 + $3) * 1e9 }')
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
    if [ -z "$cpu" ] || [ "$c" -lt "$cpu" ]; then cpu=$c; fi
    if [ "$r" -gt "$rss" ]; then rss=$r; fi
  done
  printf -v "best_$name" '%s' "$best"
  printf -v "cpu_$name" '%s' "$cpu"
  printf -v "rss_$name" '%s' "$rss"
}

container="$work/enc/data.&in"
best_of encrypt "rm -f '$container'" \
  "$kagiroku" encrypt --force --password-file "$work/password" -o "$container" "$work/data.bin"
best_of openssl "rm -f '$work/data.aes'" \
  openssl enc -aes-256-ctr -pbkdf2 -pass "file:$work/password" -in "$work/data.bin" -out "$work/data.aes"
best_of cp "rm -f '$work/copy.bin'" cp "$work/data.bin" "$work/copy.bin"
best_of decrypt "rm -f '$work/enc/data.bin'" \
  "$kagiroku" decrypt --force --password-file "$work/password" "$container"
cmp "$work/data.bin" "$work/enc/data.bin" || { echo "pipeline: restored file differs" >&2; exit 1; }

seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v v="$1" -v limit="$2" 'BEGIN { print (v <= limit ? "met" : "MISSED") }'; }

echo "file: ${size_mib} MiB in /dev/shm, best of $runs runs"
printf '%-18s %9s %9s %12s\n' command wall-s cpu-s "peak RSS KiB"
for row in "kagiroku encrypt:encrypt" "openssl enc:openssl" "cp:cp" "kagiroku decrypt:decrypt"; do
  label=${row%%:*} key=${row##*:}
  wall=best_$key cpu=cpu_$key rss=rss_$key
  printf '%-18s %9s %9s %12s\n' "$label" "$(seconds "${!wall}")" "$(seconds "${!cpu}")" "${!rss}"
done
enc_ratio=$(ratio "$best_encrypt" "$best_openssl")
dec_ratio=$(ratio "$best_decrypt" "$best_cp")
peak=$(( rss_encrypt > rss_decrypt ? rss_encrypt : rss_decrypt ))
echo "encrypt / openssl: ${enc_ratio}x wall, $(ratio "$cpu_encrypt" "$cpu_openssl")x cpu (target <= 1.0: $(verdict "$enc_ratio" 1.0))"
echo "encrypt / cp:      $(ratio "$best_encrypt" "$best_cp")x wall"
echo "decrypt / cp:      ${dec_ratio}x wall, $(ratio "$cpu_decrypt" "$cpu_cp")x cpu (target <= 1.5: $(verdict "$dec_ratio" 1.5))"
echo "peak RSS:          ${peak} KiB (target < 8192: $(verdict "$peak" 8191))"
