#!/usr/bin/env bash
# The command line speaks English in every locale: its error paths are run
# under LC_ALL=C and ja_JP.UTF-8, and nothing it prints may hold a byte
# outside ASCII except inside the file names it was given.
#
#   english-test.sh KAGIROKU
set -uo pipefail

program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

echo secret > pw
echo wrong1 > wrong
echo abc > short
head -c 3000 /dev/urandom > a.txt
head -c 200000 /dev/urandom > b.bin
cp a.txt 'café.txt'
: > empty.txt
printf 'not a container, but long enough to be read\n' > text.k
printf 'MZ program whose size field is zero\0\0' > zero.exe
"$program" encrypt --format 1 --password-file pw -o one.k a.txt 2>/dev/null || exit 1
"$program" encrypt --kdf-cost 10 --password-file pw -o two.k b.bin 2>/dev/null || exit 1
cp two.k flipped.k && printf '\x55' | dd of=flipped.k bs=1 seek=70000 conv=notrunc status=none
head -c 100000 two.k > cut.k
cp two.k tail.k && printf 'x' >> tail.k

# Each line: the arguments of one run that must fail.
runs=(
    "info missing.k"
    "info empty.txt"
    "info text.k"
    "info zero.exe"
    "check --password-file pw text.k"
    "check --password-file wrong one.k"
    "check --password-file wrong two.k"
    "check --password-file pw flipped.k"
    "check --password-file pw cut.k"
    "check --password-file pw tail.k"
    "decrypt --password-file wrong one.k"
    "decrypt --password-file wrong two.k"
    "decrypt --password-file pw flipped.k"
    "decrypt --password-file pw cut.k"
    "decrypt --password-file pw tail.k"
    "decrypt --password-file pw -o a.txt two.k"
    "decrypt --password-file pw one.k"
    "decrypt --password-file nofile one.k"
    "encrypt --format 1 --password-file pw café.txt"
    "encrypt --format 1 --password-file pw empty.txt"
    "encrypt --password-file short a.txt"
    "encrypt --password-file pw -o nofolder/a.k a.txt"
    "encrypt --password-file pw -o one.k a.txt"
    "encrypt --format 3 a.txt"
    "encrypt --bogus a.txt"
    "genpass -n 1"
    "genpass --words 0"
    "genpass --words 3 --upper"
    "frobnicate"
    "decrpyt two.k"
    "encrypt --pasword a.txt"
    "encrypt --password-file pw ."
    "encrypt --password-file pw -o nofolder/ a.txt"
    "decrypt --password-file pw -o nofolder/ two.k"
    "decrypt --password-file pw -o - - "
)

status=0
for locale in C ja_JP.UTF-8; do
    for args in "${runs[@]}"; do
        # shellcheck disable=SC2086
        LC_ALL=$locale LANG=$locale LANGUAGE=ja "$program" $args </dev/null >out 2>err
        code=$?
        if [ "$code" -eq 0 ]; then
            echo "FAIL ($locale) kagiroku $args: succeeded"
            status=1
        fi
        # The file names given may hold any bytes; nothing else may.
        if sed 's/café//g' out err | LC_ALL=C grep -q '[^[:print:][:space:]]'; then
            echo "FAIL ($locale) kagiroku $args: a byte outside ASCII"
            sed 's/^/  | /' err
            status=1
        fi
    done
done
[ "$status" -eq 0 ] && echo "ok: every message English in both locales"
exit "$status"
