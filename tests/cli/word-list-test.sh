#!/usr/bin/env bash
# The word list of genpass --words is the EFF large word list of Debian's
# diceware package, its words as cli/words/README.md says (so that anyone can
# make it again): one for each throw of five dice, every word once; and the
# help states its size and the bits a word from it is worth.
#
#   word-list-test.sh WORDS_TXT MANUAL_TXT
set -uo pipefail
list=$1
manual=$2
source=/usr/lib/python3/dist-packages/diceware/wordlists/wordlist_en_eff.txt
[ -f "$source" ] || { echo "FAIL: $source is missing (scripts/setup.sh installs diceware)"; exit 1; }
status=0
fail() {
    echo "FAIL: $*"
    status=1
}
cmp -s "$list" <(cut -f2 "$source") || fail "$list is not the words of $source, in its order"
# Every throw of five dice once, each with one word.
throws=$(for a in 1 2 3 4 5 6; do for b in 1 2 3 4 5 6; do for c in 1 2 3 4 5 6; do for d in 1 2 3 4 5 6; do
    for e in 1 2 3 4 5 6; do echo "$a$b$c$d$e"; done; done; done; done; done)
[ "$(cut -f1 "$source")" = "$throws" ] || fail "$source is not one line for each throw of five dice, in order"
grep -qvE '^[1-6]{5}'$'\t''[a-z]+(-[a-z]+)?$' "$source" && fail "$source has a line other than DICE<TAB>WORD"
words=$(wc -l <"$list")
distinct=$(LC_ALL=C sort -u "$list" | wc -l)
[ "$words" -eq 7776 ] && [ "$distinct" -eq 7776 ] || fail "$list has $words words, $distinct distinct; the EFF list has 7776"
# The help's numbers are the list's.
bits=$(awk -v n="$words" 'BEGIN { printf "%.1f", log(n) / log(2) }')
grep -qF "(the EFF's $words words: N * $bits bits)" "$manual" ||
    fail "$manual does not give the list's $words words and $bits bits a word"
[ "$status" -eq 0 ] && echo "ok: $words words, $bits bits a word"
exit "$status"
