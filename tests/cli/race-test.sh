#!/usr/bin/env bash
# Races against a run, 200 tries each, at moments spread over the run:
#  - the output folder swapped for a link to another folder: the run writes
#    into the folder it opened at its start or nowhere, never through the
#    link, and leaves no temporary file in either;
#  - a --delete-source source swapped for a link to a secret, with and
#    without -z: the secret is never compressed, encrypted nor deleted, and
#    the link is not deleted either.
#
#   race-test.sh KAGIROKU
set -uo pipefail
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")

# enter_work_folder ($program), fail, duration, holding
. "$here/run-timing.sh"
enter_work_folder "$1"

tries=200
head -c 1000000 /dev/urandom > data.bin
printf 'the secret\n' > secret.txt
printf 'abcdefgh\n' > pw && chmod 600 pw
# The runs raced read their password from a FIFO: once it is written, the run
# is past its checks and into its work, whatever the machine's load.
mkfifo -m 600 pf
k() { "$program" "$@" -q --password-file pw; }
raced() {
    "$program" "$@" -q --password-file pf >/dev/null 2>&1 &
    p=$!
    printf 'abcdefgh\n' > pf
}

# A moment (seconds) for try i, after the password was read: spread from a
# tenth into the run (its folder and source are open by then, the key not yet
# derived) to a tenth past its end.
moment() {
    local micros=$1 i=$2 at
    at=$((micros / 10 + micros * i / tries))
    printf '%d.%06d' $((at / 1000000)) $((at % 1000000))
}

# For -z: spread over the first tenth of the run from the moment the source is
# open, where the library reads it (at a name swapped meanwhile, were it
# given the name).
early() {
    local at=$(($1 * $2 / tries / 10))
    printf '%d.%06d' $((at / 1000000)) $((at % 1000000))
}

# The output folder swapped, for encrypt and for decrypt in turn.
mkdir out elsewhere
k encrypt --kdf-cost 12 -o c.k data.bin || fail "encrypt for decrypt"
micros=$(duration k encrypt --kdf-cost 12 -o out/d.k data.bin)
rm out/d.k
for ((i = 0; i < tries; i++)); do
    if ((i % 2 == 0)); then
        what=encrypt
        raced encrypt --kdf-cost 12 -o out/d.k data.bin
    else
        what=decrypt
        raced decrypt -o out/ c.k
    fi
    holding "$p" "$work/out"
    sleep "$(moment "$micros" "$i")"
    mv out moved && ln -s elsewhere out
    wait "$p"
    [ -z "$(ls -A elsewhere)" ] || fail "$what try $i wrote through the link: $(ls -A elsewhere | tr '\n' ' ')"
    for name in $(ls -A moved); do
        case $name in
        d.k) "$program" check --password-file pw moved/d.k >/dev/null 2>&1 || fail "$what try $i: d.k does not check" ;;
        data.bin) cmp -s data.bin moved/data.bin || fail "$what try $i: a restored file that differs" ;;
        *) fail "$what try $i left $name" ;;
        esac
    done
    rm -f moved/* out && mv moved out
done

# A source to delete swapped for a link to the secret; with -z the archive
# made first must hold the source opened, never what its name leads to later.
mkdir restored
for z in "" -z; do
    micros=$(duration k encrypt $z --kdf-cost 12 -o out/s.k data.bin)
    rm out/s.k
    for ((i = 0; i < tries; i++)); do
        cp data.bin s.bin
        raced encrypt $z --delete-source --kdf-cost 12 -o out/s.k s.bin
        holding "$p" "$work/s.bin"
        if [ -z "$z" ]; then sleep "$(moment "$micros" "$i")"; else sleep "$(early "$micros" "$i")"; fi
        ln -s secret.txt link.tmp && mv -T link.tmp s.bin
        wait "$p"
        [ "$(cat secret.txt)" = "the secret" ] || fail "$z try $i: the secret changed or went"
        [ -L s.bin ] || fail "$z try $i: the link was deleted"
        if [ -e out/s.k ] && [ -z "$z" ]; then
            k decrypt -o - out/s.k 2>/dev/null | cmp -s - data.bin || fail "try $i: the container does not hold the source"
        elif [ -e out/s.k ]; then
            k decrypt --extract -o restored/ out/s.k >/dev/null 2>&1 || fail "-z try $i: the archive does not extract"
            cmp -s restored/s.bin data.bin || fail "-z try $i: the archive does not hold the source"
            rm -f restored/*
        fi
        [ -z "$(ls -A out | grep -v -x s.k)" ] || fail "$z try $i left $(ls -A out | tr '\n' ' ')"
        rm -f out/s.k s.bin
    done
done
echo "PASS: $tries folder swaps and $tries source swaps with and without -z"
