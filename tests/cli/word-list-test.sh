#!/usr/bin/env bash
# The word list of genpass --words is Debian's wamerican list filtered as
# cli/words/README.md says (so that anyone can make it again), and long enough.
#
#   word-list-test.sh WORDS_TXT
set -uo pipefail
list=$1
source=/usr/share/dict/american-english
[ -f "$source" ] || { echo "FAIL: $source is missing (scripts/setup.sh installs wamerican)"; exit 1; }
status=0
if ! cmp -s "$list" <(grep -E '^[a-z]{3,9}$' "$source" | LC_ALL=C sort -u); then
    echo "FAIL: $list is not wamerican's words of 3 to 9 lower-case letters, sorted, once each"
    status=1
fi
words=$(wc -l <"$list")
[ "$words" -ge 7000 ] || { echo "FAIL: $list has $words words, fewer than 7000"; status=1; }
[ "$status" -eq 0 ] && echo "ok: $words words"
exit "$status"
