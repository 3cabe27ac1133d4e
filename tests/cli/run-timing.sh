# What the kill and race tests share (sourced): their work folder, failing
# with a reason, the microseconds one whole run of a command takes, killing a
# command at points over its run, and waiting for a raced run to hold what is
# swapped under it.

# Makes a fresh folder, removed at exit, and enters it; `work` is its real path.
# enter_work_folder PROGRAM: the program under test as $program (a full
# path), then a fresh work folder, removed on exit, as the current one.
enter_work_folder() {
    program=$(realpath "$1")
    work=$(realpath "$(mktemp -d)")
    trap 'rm -rf "$work"' EXIT
    cd "$work" || exit 1
}

fail() {
    echo "FAIL: $*"
    exit 1
}

duration() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || fail "the whole run failed: $*"
    end=$(date +%s%N)
    echo "$(((end - start) / 1000))"
}

# Waits until the run PID holds TARGET, or something in it, open (one of its
# descriptors leads there), or has ended: a swap before that moment cannot be
# told from a link the user gave, however loaded the machine is.
holding() {
    local pid=$1 target=$2 n fd
    for ((n = 0; n < 5000; n++)); do
        for fd in /proc/"$pid"/fd/*; do
            case $(readlink "$fd" 2>/dev/null) in "$target" | "$target"/*) return 0 ;; esac
        done
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.002
    done
}

# Kills the command at `points` (the caller's) moments spread over its
# measured run; after each, CHECK fails on anything in FOLDER but inputs and
# whole outputs (and removes the whole outputs).
killed_at_points() {
    local what=$1 folder=$2 check=$3
    shift 3
    local micros t p i
    micros=$(duration "$@")
    $check || fail "$what: after the whole run"
    for ((i = 1; i <= points; i++)); do
        t=$(printf '%d.%06d' $((micros * i / (points + 1) / 1000000)) $((micros * i / (points + 1) % 1000000)))
        "$@" >/dev/null 2>&1 &
        p=$!
        sleep "$t"
        kill -KILL "$p" 2>/dev/null
        wait "$p" 2>/dev/null
        $check || fail "$what: killed after ${t}s of ${micros}us (point $i): $(ls -A "$folder" | tr '\n' ' ')"
    done
}
