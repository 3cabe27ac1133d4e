#!/usr/bin/env bash
# Times whole-file encryption and decryption with the `kagiroku` command line,
# both formats, against cp, openssl and age on one file, and shows peak memory,
# the time an interrupt takes to clean up, and the key derivation at its
# default cost beside Python's hashlib.scrypt.
#
#   bench/engine/pipeline.sh [KAGIROKU] [SIZE_MIB] [RUNS]
#
# KAGIROKU defaults to build/bin/kagiroku, SIZE_MIB to 512, RUNS to 5. The
# rounds are interleaved (each round runs every command once), so that a
# machine busy with other work slows them alike; each command's best and
# median wall time count. The file lies in /dev/shm unless BENCH_DIR names
# another folder (e.g. one under the build tree, for the real disk); with
# BENCH_SYNC=1 every timed command is followed by `sync`, timed with it.
# On a machine that other sessions keep busy, the kernel shares the cores
# between sessions, and a run on two threads gets about one: run it in a
# session of its own whose group weighs more, as on a quiet machine:
#   setsid sh -c 'echo -15 > /proc/self/autogroup; bench/engine/pipeline.sh'
# Targets (printed with "met" or "MISSED"), on the best times:
#   /dev/shm: format-1 encrypt (plain and --exe) <= 1.5x cp, decrypt <= 1.2x cp;
#             format-2 encrypt and decrypt (N = 2^10) <= 1.1x cp
#   real disk with sync: format-1 encrypt <= 1.3x cp, decrypt <= 1.2x cp
#   peak resident memory: format 1 < 8 MiB; format 2 < 16 MiB beyond
#   scrypt's own allocation (measured at the lowest cost); an interrupt
#   cleans up in < 0.5 s.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
kagiroku=${1:-$root/build/bin/kagiroku}
size_mib=${2:-512}
runs=${3:-5}
sync_after=${BENCH_SYNC:-0}

for tool in "$kagiroku" openssl age age-keygen /usr/bin/time cp cmp python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "pipeline: $tool not found (scripts/setup.sh installs the tools; scripts/build.sh native builds kagiroku)" >&2
    exit 2
  fi
done

work=$(mktemp -d "${BENCH_DIR:-/dev/shm}/kagiroku-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/enc"
printf 'bench-password\n' >"$work/password"
age-keygen -o "$work/age.key" 2>/dev/null
recipient=$(age-keygen -y "$work/age.key")
head -c "$((size_mib * 1024 * 1024))" /dev/urandom >"$work/data.bin"

# run_once NAME CLEANUP COMMAND...: runs COMMAND once and appends its wall
# time (ns), CPU time (user + system, ns) and peak RSS (KiB) to
# $work/NAME.times.
run_once() {
  local name=$1 cleanup=$2; shift 2
  local start end
  eval "$cleanup"
  sync
  start=$(date +%s%N)
  /usr/bin/time -f '%M %U %S' -o "$work/time.out" "$@" >/dev/null 2>"$work/err.out" || {
    echo "pipeline: '$*' failed:" >&2; cat "$work/err.out" >&2; exit 1; }
  [ "$sync_after" = 1 ] && sync
  end=$(date +%s%N)
  tail -n 1 "$work/time.out" | awk -v t=$(( end - start )) '{ printf "%.0f %.0f %d\n", t, ($2 + $3) * 1e9, $1 }' \
    >>"$work/$name.times"
}

# summarise NAME: best_NAME and median_NAME (wall, ns), cpu_NAME (least CPU,
# ns) and rss_NAME (largest peak, KiB) from $work/NAME.times.
summarise() {
  local name=$1 best median cpu rss
  read -r best median < <(sort -n "$work/$name.times" | awk '{ t[NR] = $1 } END {
    m = NR % 2 ? t[(NR + 1) / 2] : int((t[NR / 2] + t[NR / 2 + 1]) / 2); print t[1], m }')
  cpu=$(sort -n -k2 "$work/$name.times" | head -n 1 | awk '{ print $2 }')
  rss=$(sort -n -k3 "$work/$name.times" | tail -n 1 | awk '{ print $3 }')
  printf -v "best_$name" '%s' "$best"
  printf -v "median_$name" '%s' "$median"
  printf -v "cpu_$name" '%s' "$cpu"
  printf -v "rss_$name" '%s' "$rss"
}

k=("$kagiroku")
pw=(--force --password-file "$work/password")
c1="$work/enc/data.k1" x1="$work/enc/data.exe" c2="$work/enc/data.k2"
names="cp enc1 exe1 enc2 openssl age dec1 dec2 opensslD ageD"
for _ in $(seq "$runs"); do
  run_once cp "rm -f '$work/copy.bin'" cp "$work/data.bin" "$work/copy.bin"
  run_once enc1 "rm -f '$c1'" "${k[@]}" encrypt "${pw[@]}" --format 1 -o "$c1" "$work/data.bin"
  run_once exe1 "rm -f '$x1'" "${k[@]}" encrypt "${pw[@]}" --format 1 --exe -o "$x1" "$work/data.bin"
  run_once enc2 "rm -f '$c2'" "${k[@]}" encrypt "${pw[@]}" --kdf-cost 10 -o "$c2" "$work/data.bin"
  run_once openssl "rm -f '$work/data.aes'" \
    openssl enc -aes-256-ctr -pbkdf2 -pass "file:$work/password" -in "$work/data.bin" -out "$work/data.aes"
  run_once age "rm -f '$work/data.age'" age -r "$recipient" -o "$work/data.age" "$work/data.bin"
  run_once dec1 "rm -f '$work/enc/data.bin'" "${k[@]}" decrypt "${pw[@]}" "$c1"
  cmp "$work/data.bin" "$work/enc/data.bin" || { echo "pipeline: format 1 restored a different file" >&2; exit 1; }
  run_once dec2 "rm -f '$work/enc/data.bin'" "${k[@]}" decrypt "${pw[@]}" "$c2"
  cmp "$work/data.bin" "$work/enc/data.bin" || { echo "pipeline: format 2 restored a different file" >&2; exit 1; }
  run_once opensslD "rm -f '$work/data.out'" \
    openssl enc -d -aes-256-ctr -pbkdf2 -pass "file:$work/password" -in "$work/data.aes" -out "$work/data.out"
  run_once ageD "rm -f '$work/data.out'" age -d -i "$work/age.key" -o "$work/data.out" "$work/data.age"
done
for name in $names; do summarise "$name"; done

# The interrupt: SIGINT a format-1 run half-way; the time from the signal to
# the process gone, and nothing of the run may stay.
rm -f "$c1" "$work/enc/"*.~@@
"$kagiroku" encrypt "${pw[@]}" --format 1 -o "$c1" "$work/data.bin" 2>/dev/null &
runner=$!
sleep "$(awk -v m="$size_mib" 'BEGIN { printf "%.2f", m / 4096 }')"
signalled=$(date +%s%N)
kill -INT "$runner" || true
wait "$runner" || true
cancel_ns=$(( $(date +%s%N) - signalled ))
left=$(find "$work/enc" \( -name 'data.k1' -o -name '*.~@@' \) | wc -l)

# The key derivation at the default cost: a one-byte file through format 2
# (scrypt and one chunk), and Python's hashlib.scrypt at the same parameters.
printf x >"$work/one.bin"
for _ in $(seq "$runs"); do
  run_once kdf "rm -f '$work/one.k2'" "${k[@]}" encrypt "${pw[@]}" -o "$work/one.k2" "$work/one.bin"
done
summarise kdf
read -r logn <<<"$("$kagiroku" info "$work/one.k2" | awk -F'N=2\\^' '/kdf/ { split($2, a, /[^0-9]/); print a[1] }')"
for _ in $(seq "$runs"); do
  run_once pykdf ":" python3 -c "import hashlib; hashlib.scrypt(b'bench-password', salt=b'0123456789abcdef', n=1<<${logn:-18}, r=8, p=1, maxmem=(1<<31)-1, dklen=32)"
done
summarise pykdf

seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v v="$1" -v limit="$2" 'BEGIN { print (v <= limit ? "met" : "MISSED") }'; }

echo "file: ${size_mib} MiB in $(dirname "$work"), $runs interleaved rounds$([ "$sync_after" = 1 ] && echo ', each command followed by sync')"
printf '%-40s %9s %9s %9s %12s\n' command best-s median-s cpu-s "peak RSS KiB"
for row in "cp:cp" "kagiroku encrypt --format 1:enc1" "kagiroku encrypt --format 1 --exe:exe1" \
           "kagiroku encrypt (format 2, N=2^10):enc2" "openssl enc -aes-256-ctr -pbkdf2:openssl" \
           "age -r (X25519):age" "kagiroku decrypt (format 1):dec1" "kagiroku decrypt (format 2):dec2" \
           "openssl enc -d:opensslD" "age -d:ageD" "kagiroku encrypt 1 byte (N=2^${logn:-?}):kdf" \
           "hashlib.scrypt (N=2^${logn:-18}):pykdf"; do
  label=${row%:*} key=${row##*:}
  wall=best_$key median=median_$key cpu=cpu_$key rss=rss_$key
  printf '%-40s %9s %9s %9s %12s\n' "$label" "$(seconds "${!wall}")" "$(seconds "${!median}")" \
    "$(seconds "${!cpu}")" "${!rss}"
done
if [ "$sync_after" = 1 ]; then enc_limit=1.3; dec_limit=1.2; else enc_limit=1.5; dec_limit=1.2; fi
# both NAME: "best / median" of NAME over cp.
both() {
  local b=best_$1 m=median_$1
  echo "$(ratio "${!b}" "$best_cp")x / $(ratio "${!m}" "$median_cp")x"
}
r=$(ratio "$best_enc1" "$best_cp"); echo "format 1 encrypt / cp:        $(both enc1) (target <= $enc_limit: $(verdict "$r" $enc_limit))"
r=$(ratio "$best_exe1" "$best_cp"); echo "format 1 encrypt --exe / cp:  $(both exe1) (target <= $enc_limit: $(verdict "$r" $enc_limit))"
r=$(ratio "$best_dec1" "$best_cp"); echo "format 1 decrypt / cp:        $(both dec1) (target <= $dec_limit: $(verdict "$r" $dec_limit))"
r=$(ratio "$best_enc2" "$best_cp"); echo "format 2 encrypt / cp:        $(both enc2) (target <= 1.1: $(verdict "$r" 1.1))"
r=$(ratio "$best_dec2" "$best_cp"); echo "format 2 decrypt / cp:        $(both dec2) (target <= 1.1: $(verdict "$r" 1.1))"
echo "format 2 encrypt / openssl:   $(ratio "$best_enc2" "$best_openssl")x, / age: $(ratio "$best_enc2" "$best_age")x"
peak=0
for key in enc1 exe1 dec1; do rss=rss_$key; [ "${!rss}" -gt "$peak" ] && peak=${!rss}; done
echo "peak RSS, format 1 runs:      ${peak} KiB (target < 8192: $(verdict "$peak" 8191))"
# Format 2 at N=2^10: scrypt's own working memory is 128 * r * N bytes = 1024 KiB.
peak=$(( (rss_enc2 > rss_dec2 ? rss_enc2 : rss_dec2) - 1024 ))
echo "peak RSS, format 2 runs:      ${peak} KiB beyond scrypt's (target < 16384: $(verdict "$peak" 16383))"
echo "interrupt to clean exit:      $(seconds "$cancel_ns") s, files left: $left (target < 0.5 s and 0: $(verdict "$(seconds "$cancel_ns")" 0.5)$([ "$left" = 0 ] || echo ', MISSED: files left'))"
echo "KDF, ours / hashlib.scrypt:   $(ratio "$best_kdf" "$best_pykdf")x"
