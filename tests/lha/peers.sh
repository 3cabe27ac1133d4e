#!/usr/bin/env bash
# Our archives against two independent LHA tools, and theirs against ours:
#   - everything "u" writes is listed and tested by lhasa (names, sizes and CRCs checked, not only
#     its exit status) and extracted byte for byte by jlha; with -m5, -m6 and -m7 by 7-Zip as well;
#   - archives jlha writes with -lh5-, -lh6-, -lh7- at header levels 0, 1 and 2 come out of "e"
#     byte for byte.
#   - a name Shift-JIS cannot hold is stored in UTF-8, and lhasa and 7-Zip list and extract it.
#   peers.sh [--names=cp932] RUNNER...
# RUNNER runs one Unlha command line (unlha_run, or Wine with unlha_run.exe). --names=cp932: the
# library stores names in Shift-JIS where they fit (the Windows build) rather than as the UTF-8
# bytes given.
set -uo pipefail
names_cp932=false
if [ "${1:-}" = "--names=cp932" ]; then
  names_cp932=true
  shift
fi
runner=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

command -v lhasa >/dev/null || { echo "lhasa missing"; exit 1; }
command -v jlha >/dev/null || { echo "jlha missing"; exit 1; }
command -v 7zz >/dev/null || { echo "7zz (7-Zip) missing"; exit 1; }

# The sample files: empty, one byte, incompressible, text above 1 MiB, blanks and Japanese in names.
src=$work/src
mkdir -p "$src"
: > "$src/empty.txt"
printf 'Z' > "$src/one.bin"
head -c 300000 /dev/urandom > "$src/random.bin"
{ for i in $(seq 1 40000); do echo "line $i: the quick brown fox jumps over the lazy dog $((i * 7919 % 1000))"; done; } \
  > "$src/big.txt"
printf 'blank names\n%.0s' $(seq 1 100) > "$src/name with blanks.txt"
printf '日本語の名前\n' > "$src/日本語 テキスト.txt"
names=("empty.txt" "one.bin" "random.bin" "big.txt" "name with blanks.txt" "日本語 テキスト.txt")
[ "$(stat -c %s "$src/big.txt")" -gt 1048576 ] || fail "big.txt is not above 1 MiB"

# The Windows build takes "/x" for a switch: it gets its paths as Wine's drive Z:.
run() {
  local args=() a
  for a in "$@"; do
    if $names_cp932 && [ "${a#/}" != "$a" ]; then a="Z:${a//\//\\}"; fi
    args+=("$a")
  done
  "${runner[@]}" "${args[@]}" >/dev/null
}

# --- Ours, read by lhasa and jlha -------------------------------------------------------------
ours=$work/ours.lzh
run u "$ours" "$src/" "${names[@]}" || fail "u failed"

# lhasa's verbose list: one row per member with packed size, size, method and CRC.
listing=$(lhasa v "$ours")
rows=$(echo "$listing" | grep -E '^\[' | wc -l)
[ "$rows" -eq ${#names[@]} ] || fail "lhasa lists $rows members, expected ${#names[@]}"
# The reference CRCs come from jlha's own archive of the same files.
(cd "$src" && jlha c2o5 "$work/ref.lzh" "${names[@]}" >/dev/null 2>&1) || fail "jlha could not make the reference"
crcs() { lhasa v "$1" | grep -E '^\[' | awk '{print $3, $6}' | sort; }
[ "$(crcs "$ours")" = "$(crcs "$work/ref.lzh")" ] || fail "sizes and CRCs differ from jlha's: $(crcs "$ours")"
for n in "${names[@]}"; do
  size=$(stat -c %s "$src/$n")
  # lhasa prints non-ASCII as '?': compare the names through lhasa's extraction instead.
  echo "$listing" | grep -E '^\[' | awk -v s="$size" '$3 == s' | grep -q . || fail "no member of $size bytes ($n)"
done
echo "$listing" | grep -q 'name with blanks.txt$' || fail "lhasa does not list the name with blanks"
tested=$(lhasa t "$ours" 2>&1)
[ "$(echo "$tested" | grep -c 'Tested')" -eq ${#names[@]} ] || fail "lhasa t: $tested"
echo "$tested" | grep -qi 'error\|fail' && fail "lhasa t reports: $tested"

# lhasa writes the stored name's bytes as they are.
stored_name() { if $names_cp932; then printf '%s' "$1" | iconv -f UTF-8 -t CP932; else printf '%s' "$1"; fi; }
mkdir -p "$work/lhasa-x" && (cd "$work/lhasa-x" && lhasa xq "$ours") || fail "lhasa x failed"
for n in "${names[@]}"; do
  cmp -s "$src/$n" "$work/lhasa-x/$(stored_name "$n")" || fail "lhasa extracts $n differently (or under another name)"
done

# jlha reads names as Shift-JIS: UTF-8 names come out garbled, so contents are compared as a set,
# and names where they are Shift-JIS or plain ASCII.
mkdir -p "$work/jlha-x" && (cd "$work/jlha-x" && LC_ALL=ja_JP.UTF-8 jlha x "$ours" >/dev/null 2>&1) || fail "jlha x failed"
sums() { (cd "$1" && find . -type f -exec md5sum {} + | awk '{print $1}' | sort); }
[ "$(sums "$work/jlha-x")" = "$(sums "$src")" ] || fail "jlha extracts different contents"
for n in "${names[@]}"; do
  case "$n" in 日本語*) $names_cp932 || continue ;; esac
  cmp -s "$src/$n" "$work/jlha-x/$n" || fail "jlha extracts $n differently"
done

# Updating adds to an archive the peers still read.
echo "added later" > "$work/later.txt"
run u "$ours" "$work/later.txt" || fail "second u failed"
lhasa t "$ours" 2>&1 | grep -q 'later.txt.*Tested' || fail "lhasa does not test the added member"

# --- Every method "u" writes, extracted byte for byte by lhasa, jlha and 7-Zip --------------------
plain=("empty.txt" "one.bin" "random.bin" "big.txt" "name with blanks.txt")
for method in 5 6 7; do
  arc=$work/m$method.lzh
  run u "-m$method" "$arc" "$src/" "${plain[@]}" || { fail "u -m$method failed"; continue; }
  lhasa v "$arc" | grep -q -- "-lh$method-" || fail "u -m$method wrote no -lh$method- member"
  for tool in lhasa jlha 7zz; do
    out=$work/$tool-m$method
    mkdir -p "$out"
    case $tool in
      lhasa) (cd "$out" && lhasa xq "$arc") ;;
      jlha) (cd "$out" && jlha x "$arc" >/dev/null 2>&1) ;;
      7zz) 7zz x -o"$out" "$arc" >/dev/null 2>&1 ;;
    esac || fail "$tool could not extract our -lh$method- archive"
    for n in "${plain[@]}"; do
      cmp -s "$src/$n" "$out/$n" || fail "$tool extracts $n of our -lh$method- archive differently"
    done
  done
done

# --- A name Shift-JIS cannot hold: stored in UTF-8, which lhasa and 7-Zip read --------------------
outside="café ☕ 这个.txt"
printf 'outside Shift-JIS\n' > "$src/$outside"
wide=$work/wide.lzh
run u "$wide" "$src/" "$outside" "日本語 テキスト.txt" || fail "u of a name outside Shift-JIS failed"
mkdir -p "$work/lhasa-w" && (cd "$work/lhasa-w" && lhasa xq "$wide") || fail "lhasa x of the UTF-8 name failed"
cmp -s "$src/$outside" "$work/lhasa-w/$outside" || fail "lhasa extracts $outside under another name"
cmp -s "$src/日本語 テキスト.txt" "$work/lhasa-w/$(stored_name "日本語 テキスト.txt")" ||
  fail "lhasa extracts the Shift-JIS name beside it differently"
7zz l -slt "$wide" | grep -qxF "Path = $outside" || fail "7-Zip does not list $outside"
mkdir -p "$work/7z-w" && 7zz x -o"$work/7z-w" "$wide" >/dev/null 2>&1 || fail "7-Zip x of the UTF-8 name failed"
cmp -s "$src/$outside" "$work/7z-w/$outside" || fail "7-Zip extracts $outside under another name"
run e "$wide" "$work/ours-w/" || fail "e of the UTF-8 name failed"
cmp -s "$src/$outside" "$work/ours-w/$outside" || fail "e extracts $outside under another name"

# --- Theirs, read by "e" ----------------------------------------------------------------------
for method in 5 6 7; do
  for level in 0 1 2; do
    theirs=$work/jlha-$method-$level.lzh
    (cd "$src" && LC_ALL=ja_JP.UTF-8 jlha "c${level}o${method}" "$theirs" "${names[@]}" >/dev/null 2>&1) ||
      { fail "jlha c${level}o${method} failed"; continue; }
    [ "$(od -An -tu1 -j20 -N1 "$theirs" | tr -d ' ')" = "$level" ] || fail "jlha did not write level $level"
    lhasa v "$theirs" | grep -q -- "-lh$method-" || fail "jlha did not use -lh$method-"
    out=$work/e-$method-$level
    run e "$theirs" "$out/" || fail "e of jlha -lh$method- level $level failed"
    for n in "${names[@]}"; do
      cmp -s "$src/$n" "$out/$n" || fail "e of jlha -lh$method- level $level: $n differs or is missing"
    done
  done
done

if [ "$failures" -ne 0 ]; then
  echo "$failures peer checks failed"
  exit 1
fi
echo "peer checks passed"
