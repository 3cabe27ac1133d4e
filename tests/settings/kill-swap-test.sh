#!/usr/bin/env bash
# The settings store's saves, killed and raced:
#  - a run of saves killed (SIGKILL) at 20 points spread over it leaves the
#    settings file as it was before a save or after it, whole, and nothing
#    else in its folder;
#  - the settings folder swapped for a link to another folder during a save
#    (60 tries): the save goes to the folder it opened, never through the
#    link, and leaves nothing else behind.
#
#   kill-swap-test.sh SETTINGS_SAVER
set -uo pipefail
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")

# enter_work_folder ($program), fail, duration, killed_at_points, holding
. "$here/../cli/run-timing.sh"
enter_work_folder "$1"

keys=20
mkdir s elsewhere
# Another program's section first, kept by every save: each save writes it again.
python3 -c 'print("[Other]\n" + "".join("Line%d=%s\n" % (i, "o" * 100) for i in range(2500)), end="")' > other.txt
cp other.txt s/Saver.INI
"$program" "$work/s/Saver" o "$keys" || fail "the first saves"
cp s/Saver.INI old.INI

# Whether FILE is the other section and then the saver's keys in order, each
# 200 times one letter: NEW up to some key, OLD from there on.
whole() {
    python3 - "$1" other.txt "$keys" "$2" "$3" <<'PY'
import sys
path, other, keys, new, old = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]
data, head = open(path, "rb").read(), open(other, "rb").read() + b"[Saver]\n"
for done in range(keys + 1):
    lines = [("Key%d=%s\n" % (i, (new if i < done else old) * 200)).encode() for i in range(keys)]
    if data == head + b"".join(lines):
        sys.exit(0)
sys.exit(1)
PY
}

# Killed during saves: the old file, the new one, or one save's worth between.
# A save replaces the file: its new file is linked to a fresh name and then
# renamed over the old one, so a kill between those two calls leaves that
# fresh name holding the whole new file (and nothing less).
check_saves() {
    local name
    for name in $(ls -A s); do
        [ "$name" = Saver.INI ] && continue
        [[ "$name" =~ ^Saver~[0-9a-f]{16}\.~@@$ ]] || return 1
        whole "s/$name" n o || return 1
        rm "s/$name"
    done
    whole s/Saver.INI n o || return 1
    cp old.INI s/Saver.INI
}
points=20
killed_at_points "settings saves" s check_saves "$program" "$work/s/Saver" n "$keys"

# One save raced by a swap of its folder, once it has begun (it holds the
# folder or a file in it open), at moments spread over it. A settings file of
# 4 MB: some swaps land while the save still reads it.
tries=60
python3 -c 'print("[Other]\n" + "Line=%s\n" % ("o" * 100) * 40000, end="")' > s/Saver.INI
"$program" "$work/s/Saver" o 1 || fail "the first save"
cp s/Saver.INI old.INI
micros=$(duration "$program" "$work/s/Saver" n 1)
mv s/Saver.INI new.INI && cp old.INI s/Saver.INI
for ((i = 0; i < tries; i++)); do
    "$program" "$work/s/Saver" n 1 &
    p=$!
    holding "$p" "$work/s"
    at=$((micros * i / tries))
    sleep "$(printf '%d.%06d' $((at / 1000000)) $((at % 1000000)))"
    mv s moved && ln -s elsewhere s
    wait "$p" || fail "try $i: the save failed"
    [ -z "$(ls -A elsewhere)" ] || fail "try $i wrote through the link: $(ls -A elsewhere | tr '\n' ' ')"
    [ "$(ls -A moved)" = Saver.INI ] || fail "try $i left $(ls -A moved | tr '\n' ' ')"
    cmp -s moved/Saver.INI new.INI || cmp -s moved/Saver.INI old.INI || fail "try $i: the settings file is not whole"
    rm s && mv moved s && cp old.INI s/Saver.INI
done
echo "PASS: saves killed at $points points, $tries folder swaps"
