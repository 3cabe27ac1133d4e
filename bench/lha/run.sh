#!/usr/bin/env bash
# Benchmark of our LHA library against gzip -6, jlha -lh5- and Debian's lha (lhasa) on one text
# corpus of manual pages and headers from this machine, side by side in one run:
#   compressed size   ours ("u", -lh5-) <= jlha co5
#   compression time  ours <= gzip -6
#   extraction time   ours ("e") <= lhasa x  (jlha x is shown as well)
#   peak memory       flat with the file's size (10 MB against the full corpus)
# Times are the best of RUNS runs (wall clock, with the CPU time of that run).
#   bench/lha/run.sh [UNLHA_RUN] [WORK_FOLDER]
# Environment: SIZE (corpus bytes, default 50000000), RUNS (default 3).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runner=$(readlink -f "${1:-$here/../../build/bin/unlha_run}")
work=${2:-/tmp/kagiroku-lha-bench}
size=${SIZE:-50000000}
runs=${RUNS:-3}
mkdir -p "$work"
cd "$work"

[ -x "$runner" ] || { echo "no unlha_run at $runner (build first)"; exit 2; }
for tool in gzip jlha lhasa /usr/bin/time; do command -v "$tool" >/dev/null || { echo "$tool missing"; exit 2; }; done

corpus=$work/corpus.txt
if [ ! -f "$corpus" ] || [ "$(stat -c %s "$corpus")" -ne "$size" ]; then
  echo "making a corpus of $size bytes..."
  "$here/make_corpus.sh" "$corpus" "$size"
fi
head -c $((size / 5)) "$corpus" > small.txt

# best NAME SETUP COMMAND...: runs SETUP then COMMAND RUNS times; prints "wall cpu peakKB" of the
# fastest run.
best() {
  local setup=$1 bestline="" wall
  shift
  for ((i = 0; i < runs; i++)); do
    eval "$setup"
    /usr/bin/time -f "%e %U %S %M" -o timing.txt "$@" >/dev/null 2>&1
    wall=$(awk '{print $1}' timing.txt)
    if [ -z "$bestline" ] || awk -v a="$wall" -v b="${bestline%% *}" 'BEGIN { exit !(a < b) }'; then
      bestline=$(awk '{printf "%s %.2f %s", $1, $2 + $3, $4}' timing.txt)
    fi
  done
  echo "$bestline"
}
field() { echo "$1" | awk -v k="$2" '{print $k}'; }

ours_u=$(best "rm -f ours.lzh" "$runner" u ours.lzh corpus.txt)
gzip_6=$(best "" sh -c "gzip -6 -c corpus.txt > corpus.txt.gz")
jlha_5=$(best "rm -f jlha.lzh" jlha co5 jlha.lzh corpus.txt)
ours_e=$(best "rm -rf out-ours" "$runner" e ours.lzh out-ours/)
lhasa_x=$(best "rm -rf out-lhasa; mkdir out-lhasa" sh -c "cd out-lhasa && lhasa xqf ../ours.lzh")
jlha_x=$(best "rm -rf out-jlha; mkdir out-jlha" sh -c "cd out-jlha && jlha x ../ours.lzh")
cmp corpus.txt out-ours/corpus.txt && cmp corpus.txt out-lhasa/corpus.txt && cmp corpus.txt out-jlha/corpus.txt

small_u=$(best "rm -f small.lzh" "$runner" u small.lzh small.txt)
small_e=$(best "rm -rf out-small" "$runner" e small.lzh out-small/)

size_ours=$(stat -c %s ours.lzh)
size_jlha=$(stat -c %s jlha.lzh)
size_gzip=$(stat -c %s corpus.txt.gz)

printf '\ncorpus: %s bytes of manual pages and headers\n\n' "$size"
printf '%-28s %12s %9s %9s %10s\n' "step" "bytes" "wall s" "cpu s" "peak KB"
row() { printf '%-28s %12s %9s %9s %10s\n' "$1" "$2" "$(field "$3" 1)" "$(field "$3" 2)" "$(field "$3" 3)"; }
row "ours u (-lh5-)" "$size_ours" "$ours_u"
row "jlha co5" "$size_jlha" "$jlha_5"
row "gzip -6" "$size_gzip" "$gzip_6"
row "ours e" "" "$ours_e"
row "lhasa x" "" "$lhasa_x"
row "jlha x" "" "$jlha_x"
row "ours u, $((size / 5)) bytes" "$(stat -c %s small.lzh)" "$small_u"
row "ours e, $((size / 5)) bytes" "" "$small_e"

verdicts=0
check() {
  if awk -v a="$2" -v b="$3" 'BEGIN { exit !(a <= b) }'; then echo "met:    $1 ($2 <= $3)"
  else echo "MISSED: $1 ($2 > $3)"; verdicts=1; fi
}
echo
check "size against jlha -lh5-" "$size_ours" "$size_jlha"
check "compression time against gzip -6" "$(field "$ours_u" 1)" "$(field "$gzip_6" 1)"
check "extraction time against lhasa x" "$(field "$ours_e" 1)" "$(field "$lhasa_x" 1)"
# Memory is flat when five times the data needs no more than 1 MiB more.
check "peak memory of u, full against a fifth + 1 MiB" "$(field "$ours_u" 3)" "$(( $(field "$small_u" 3) + 1024 ))"
check "peak memory of e, full against a fifth + 1 MiB" "$(field "$ours_e" 3)" "$(( $(field "$small_e" 3) + 1024 ))"
exit $verdicts
