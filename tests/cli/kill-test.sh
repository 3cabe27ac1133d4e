#!/usr/bin/env bash
# Runs killed (SIGKILL) at 20 points spread over each run leave in the output
# folder only the run's inputs and whole outputs: a container that checks, a
# restored file or member equal to its source, a restored archive equal to the
# whole one. Nothing a run was writing has a name; neither has the -z archive.
#
#   kill-test.sh KAGIROKU     (our LHA library beside the program)
set -uo pipefail
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")

# enter_work_folder ($program), fail, duration, killed_at_points
. "$here/run-timing.sh"
enter_work_folder "$1"

points=20
# Text-like data: -z compresses it for a while (about a second), the other
# runs are as long with a larger file.
python3 - <<'EOF'
import random
r = random.Random(7)
words = ["".join(r.choice("abcdefghij") for _ in range(r.randint(2, 9))) for _ in range(3000)]
def text(size):
    out, n = [], 0
    while n < size:
        line = " ".join(r.choice(words) for _ in range(12)) + "\n"
        out.append(line)
        n += len(line)
    return "".join(out)
open("big.txt", "w").write(text(24_000_000))
open("small.txt", "w").write(text(1_000_000))
EOF
printf 'abcdefgh\n' > pw && chmod 600 pw
mkdir e z d x
k() { "$program" "$@" -q --password-file pw; }
checks() { "$program" check --password-file pw "$1" >/dev/null 2>&1; }

# Nothing in the folder but the names given.
only() {
    local folder=$1 name
    shift
    for name in $(ls -A "$folder"); do
        case " $* " in *" $name "*) ;; *) return 1 ;; esac
    done
}

# encrypt: e/ holds nothing, or a container that checks.
check_encrypt() {
    only e big.k || return 1
    if [ -e e/big.k ]; then checks e/big.k || return 1; rm e/big.k; fi
}
killed_at_points "encrypt" e check_encrypt k encrypt --kdf-cost 12 -o e/big.k big.txt

# encrypt -z: z/ holds nothing (the archive has no name there), or a container that checks.
check_compress() {
    only z small.k || return 1
    if [ -e z/small.k ]; then checks z/small.k || return 1; rm z/small.k; fi
}
killed_at_points "encrypt -z" z check_compress k encrypt -z --kdf-cost 12 -o z/small.k small.txt

# decrypt: d/ holds its container, and the restored file only when whole.
k encrypt --kdf-cost 12 -o d/big.k big.txt || fail "encrypt for decrypt"
check_decrypt() {
    only d big.k big.txt || return 1
    if [ -e d/big.txt ]; then cmp -s big.txt d/big.txt || return 1; rm d/big.txt; fi
}
killed_at_points "decrypt" d check_decrypt k decrypt d/big.k

# decrypt --extract: x/ holds its container, the restored archive only when
# whole (equal to the archive a whole run restores), the member only when whole.
k encrypt -z --kdf-cost 12 -o x/small.k small.txt || fail "encrypt -z for decrypt --extract"
k decrypt x/small.k || fail "decrypt for the whole archive"
mv x/small.lzh whole.lzh
check_extract() {
    only x small.k small.lzh small.txt || return 1
    if [ -e x/small.lzh ]; then cmp -s whole.lzh x/small.lzh || return 1; rm x/small.lzh; fi
    if [ -e x/small.txt ]; then cmp -s small.txt x/small.txt || return 1; rm x/small.txt; fi
}
killed_at_points "decrypt --extract" x check_extract k decrypt --extract x/small.k

# The sources and the password file are as they were.
only . big.txt small.txt pw e z d x whole.lzh || fail "the work folder: $(ls -A | tr '\n' ' ')"
echo "PASS: encrypt, encrypt -z, decrypt and decrypt --extract killed at $points points each"
