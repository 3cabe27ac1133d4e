#!/usr/bin/env bash
# Benchmark of our LHA library against gzip -6, jlha (-lh5-, -lh7-) and Debian's lha (lhasa) on two
# corpora from this machine, a text one (manual pages and headers) and a binary one (shared
# libraries), side by side in one run:
#   -lh7- ("u -m7")  size <= 0.96 x jlha -lh7-, wall time <= 2 x gzip -6
#   -lh5- ("u")      size <= jlha -lh5-,        time <= gzip -6
#   extraction ("e") of either <= lhasa x of the same archive
#   peak memory      flat with the file's size (a fifth of the text corpus against all of it)
# The steps run in interleaved rounds (every step once per round), so that load from elsewhere
# falls on all of them alike. Times are the best and the median of the rounds, wall clock and CPU
# (user + system). The checks compare CPU times, which other programs on a busy machine disturb
# far less than wall clock (those steps run on one core), except ours -lh7-'s compression time:
# it parses on a second core while it searches on the first, so it is judged by its wall clock
# against gzip -6's (its CPU time is printed beside it).
#   bench/lha/run.sh [UNLHA_RUN] [WORK_FOLDER]
# Environment: SIZE (corpus bytes, default 50000000), RUNS (rounds, default 5).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runner=$(readlink -f "${1:-$here/../../build/bin/unlha_run}")
work=${2:-/tmp/kagiroku-lha-bench}
size=${SIZE:-50000000}
runs=${RUNS:-5}
mkdir -p "$work"
cd "$work"

[ -x "$runner" ] || { echo "no unlha_run at $runner (build first)"; exit 2; }
for tool in gzip jlha lhasa /usr/bin/time; do command -v "$tool" >/dev/null || { echo "$tool missing"; exit 2; }; done

make() {
  local out=$1 maker=$2
  if [ ! -f "$out" ] || [ "$(stat -c %s "$out")" -ne "$size" ]; then
    echo "making $out ($size bytes)..."
    "$here/$maker" "$out" "$size"
  fi
}
make text.dat make_corpus.sh
make binary.dat make_binaries.sh
head -c $((size / 5)) text.dat > small.dat

# The steps: NAME|SETUP|COMMAND, all run in each round.
steps=()
for c in text binary; do
  steps+=("$c ours -lh5-|rm -f $c-5.lzh|$runner u $c-5.lzh $c.dat"
          "$c ours -lh7-|rm -f $c-7.lzh|$runner u -m7 $c-7.lzh $c.dat"
          "$c jlha -lh5-|rm -f $c-j5.lzh|jlha co5 $c-j5.lzh $c.dat"
          "$c jlha -lh7-|rm -f $c-j7.lzh|jlha co7 $c-j7.lzh $c.dat"
          "$c gzip -6||sh -c 'gzip -6 -c $c.dat > $c.dat.gz'"
          "$c ours e -lh5-|rm -rf out|$runner e $c-5.lzh out/"
          "$c lhasa x -lh5-|rm -rf out; mkdir out|sh -c 'cd out && lhasa xqf ../$c-5.lzh'"
          "$c ours e -lh7-|rm -rf out|$runner e $c-7.lzh out/"
          "$c lhasa x -lh7-|rm -rf out; mkdir out|sh -c 'cd out && lhasa xqf ../$c-7.lzh'")
done
steps+=("small ours -lh7-|rm -f small-7.lzh|$runner u -m7 small-7.lzh small.dat"
        "small ours e -lh7-|rm -rf out|$runner e small-7.lzh out/")

declare -A walls cpus peak
for ((r = 0; r < runs; r++)); do
  for s in "${steps[@]}"; do
    IFS='|' read -r name setup command <<<"$s"
    eval "$setup"
    eval "/usr/bin/time -f '%e %U %S %M' -o timing.txt $command" >/dev/null 2>&1
    walls[$name]+="$(awk '{print $1}' timing.txt) "
    cpus[$name]+="$(awk '{printf "%.2f", $2 + $3}' timing.txt) "
    peak[$name]=$(awk '{print $4}' timing.txt)
    # Every extraction gives back the corpus.
    case "$name" in *" e "* | *" x "*) cmp -s "${name%% *}.dat" out/"${name%% *}.dat" || { echo "$name: wrong output"; exit 1; } ;; esac
  done
done

best() { echo "$1" | tr ' ' '\n' | grep . | sort -g | head -1; }
median() { echo "$1" | tr ' ' '\n' | grep . | sort -g | awk '{v[NR] = $1} END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
cpu() { best "${cpus[$1]}"; }
bytes() {
  case "$1" in
    *"ours -lh5-") stat -c %s "${1%% *}-5.lzh" ;; *"ours -lh7-") stat -c %s "${1%% *}-7.lzh" ;;
    *"jlha -lh5-") stat -c %s "${1%% *}-j5.lzh" ;; *"jlha -lh7-") stat -c %s "${1%% *}-j7.lzh" ;;
    *"gzip -6") stat -c %s "${1%% *}.dat.gz" ;; *) echo "" ;;
  esac
}

printf '\ncorpora: %s bytes each (text: manual pages and headers; binary: shared libraries), %s rounds\n\n' "$size" "$runs"
printf '%-24s %12s %10s %10s %10s %10s %10s\n' "step" "bytes" "wall best" "wall med" "cpu best" "cpu med" "peak KB"
for s in "${steps[@]}"; do
  name=${s%%|*}
  printf '%-24s %12s %10s %10s %10s %10s %10s\n' "$name" "$(bytes "$name")" "$(best "${walls[$name]}")" \
    "$(median "${walls[$name]}")" "$(cpu "$name")" "$(median "${cpus[$name]}")" "${peak[$name]}"
done

verdicts=0
check() {
  if awk -v a="$2" -v b="$3" 'BEGIN { exit !(a <= b) }'; then echo "met:    $1 ($2 <= $3)"
  else echo "MISSED: $1 ($2 > $3)"; verdicts=1; fi
}
times() { awk -v a="$1" -v k="$2" 'BEGIN { printf "%.2f", a * k }'; }
echo
for c in text binary; do
  check "$c -lh7- size against 0.96 x jlha -lh7-" "$(bytes "$c ours -lh7-")" "$(times "$(bytes "$c jlha -lh7-")" 0.96)"
  check "$c -lh7- wall time (two threads) against 2 x gzip -6" "$(best "${walls[$c ours -lh7-]}")" \
    "$(times "$(best "${walls[$c gzip -6]}")" 2)"
  echo "        ($c -lh7- CPU time $(cpu "$c ours -lh7-") s, 2 x gzip -6's $(times "$(cpu "$c gzip -6")" 2) s)"
  check "$c -lh5- size against jlha -lh5-" "$(bytes "$c ours -lh5-")" "$(bytes "$c jlha -lh5-")"
  check "$c -lh5- CPU time against gzip -6" "$(cpu "$c ours -lh5-")" "$(cpu "$c gzip -6")"
  check "$c -lh5- extraction CPU time against lhasa x" "$(cpu "$c ours e -lh5-")" "$(cpu "$c lhasa x -lh5-")"
  check "$c -lh7- extraction CPU time against lhasa x" "$(cpu "$c ours e -lh7-")" "$(cpu "$c lhasa x -lh7-")"
done
# Memory is flat when five times the data needs no more than 1 MiB more.
check "peak memory of u -m7, full against a fifth + 1 MiB" "${peak[text ours -lh7-]}" "$((${peak[small ours -lh7-]} + 1024))"
check "peak memory of e, full against a fifth + 1 MiB" "${peak[text ours e -lh7-]}" "$((${peak[small ours e -lh7-]} + 1024))"
exit $verdicts
