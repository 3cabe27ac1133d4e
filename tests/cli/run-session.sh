#!/usr/bin/env bash
# Runs one command-line session script against the kagiroku program.
#
#   run-session.sh KAGIROKU SCRIPT
#
# A script is a list of lines run in a fresh temporary folder, followed by the
# files that folder starts with ("-- name --" and the file's lines). Lines:
#
#   kagiroku ARGS...      run the program; it must exit 0
#   ! kagiroku ARGS...    ... must exit 1 (a failure)
#   !2 kagiroku ARGS...   ... must exit 2 (a usage error); likewise !3 (wrong
#                         password) and !4 (damaged, cut short, data appended,
#                         unsafe stored name)
#   stdin FILE            the next kagiroku reads FILE (otherwise /dev/null)
#   terminal ANSWER...    the next kagiroku runs on a terminal (all three
#                         streams), each ANSWER typed at a prompt in turn ("^D"
#                         types Ctrl-D); what the terminal showed is then both
#                         its stdout and its stderr
#   [!] stdout REGEX      the last run's standard output matches (or not)
#   [!] stderr REGEX      the same for standard error
#   [!] exists FILE...    every FILE exists (or none does)
#   [!] cmp A B           A and B have the same bytes (or differ)
#   size FILE N           FILE has N bytes
#   random FILE N         FILE := N random bytes
#   snapshot              remember every file's name and bytes
#   unchanged             no file was created, deleted or changed since
#   [!] exec COMMAND...   run a shell command line; it must succeed (or fail)
#
# Names with shell characters (a.&xt) must be quoted. In exec lines
# $KAGIROKU is the program and $PROGRAM_DIR its folder; $SEAL1 NAME PASSWORD
# PLAIN OUT writes a format-1 container with any stored name (one our writers
# refuse too), through the reader written from the format document, and
# $SEAL2 the same in format 2. $AS_USER COMMAND runs COMMAND as a user whom
# permissions bind (nobody when the tests run as root, else the user as is).
#
# Arguments are split as the shell splits them, quotes included. Any exit
# status other than 0 to 4 from kagiroku (a crash) fails the session.
set -uo pipefail

here=$(dirname "$(realpath "$0")")
program=$(realpath "$1")
script=$2
# The program, for exec lines, and its folder (which holds the stub temp file
# during --exe).
export KAGIROKU=$program
export PROGRAM_DIR=${program%/*}
export SEAL1="/usr/bin/python3 $(cd "$(dirname "$0")/.." && pwd)/engine/format_reader.py seal1"
export SEAL2="/usr/bin/python3 $(cd "$(dirname "$0")/.." && pwd)/engine/format_reader.py seal2"
if [ "$(id -u)" = 0 ]; then
    export AS_USER="setpriv --reuid=65534 --regid=65534 --clear-groups"
else
    export AS_USER=""
fi
# A sanitizer's report must not pass for an ordinary failure (exit status 1).
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=86
export UBSAN_OPTIONS=${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}halt_on_error=1:exitcode=87
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$work/.session
mkdir "$out"

# Lay out the files that follow the commands.
awk -v dir="$work" '
  /^-- .+ --$/ { name = substr($0, 4, length($0) - 6); file = dir "/" name; printf "" > file; next }
  file != "" { print >> file }
' "$script"

lineno=0
current=""
stdin_file=/dev/null
answers=()
on_terminal=false

fail() {
    echo "FAIL ${script##*/}:$lineno: $current"
    echo "  $*"
    for f in stdout stderr; do
        [ -s "$out/$f" ] && { echo "  --- $f ---"; sed 's/^/  | /' "$out/$f"; }
    done
    exit 1
}

run_kagiroku() {
    local expect=$1
    shift
    local status
    if $on_terminal; then
        printf '%s\n' "${answers[@]}" >"$out/answers"
        (cd "$work" && python3 "$here/on-terminal.py" "$out/answers" "$program" "$@" | tr -d '\r' >"$out/stdout")
        status=$?  # the program's (pipefail)
        cp "$out/stdout" "$out/stderr"
        on_terminal=false
    else
        (cd "$work" && "$program" "$@" <"$stdin_file" >"$out/stdout" 2>"$out/stderr")
        status=$?
    fi
    stdin_file=/dev/null
    [ "$status" -le 4 ] || fail "kagiroku crashed or misbehaved: exit status $status"
    ! grep -q 'Sanitizer' "$out/stderr" || fail "a sanitizer reported an error"
    [ "$status" -eq "$expect" ] || fail "exit status $status, expected $expect"
}

check_output() {
    local negate=$1 stream=$2 pattern=$3
    if grep -qE -- "$pattern" "$out/$stream"; then
        [ "$negate" = 0 ] || fail "$stream matches '$pattern'"
    else
        [ "$negate" = 1 ] || fail "$stream does not match '$pattern'"
    fi
}

check_exists() {
    local negate=$1
    shift
    for f in "$@"; do
        if [ -e "$work/$f" ]; then
            [ "$negate" = 0 ] || fail "$f exists"
        else
            [ "$negate" = 1 ] || fail "$f does not exist"
        fi
    done
}

take_snapshot() {
    (cd "$work" && find . -path ./.session -prune -o -print0 | sort -z |
        xargs -0 sh -c 'for f; do if [ -f "$f" ]; then sha256sum "$f"; else echo "dir $f"; fi; done' sh)
}

while IFS= read -r line || [ -n "$line" ]; do
    lineno=$((lineno + 1))
    current=$line
    case $line in
    '-- '*' --') break ;;
    '' | '#'*) continue ;;
    esac
    negate=0 expect=0
    case $line in
    '!'[234]' '*) expect=${line:1:1} line=${line:3} ;;
    '! '*) negate=1 expect=1 line=${line#'! '} ;;
    esac
    if [[ $line == 'exec '* ]]; then
        if (cd "$work" && eval "${line#exec }") >"$out/stdout" 2>"$out/stderr"; then
            [ "$negate" = 0 ] || fail "command succeeded"
        else
            [ "$negate" = 1 ] || fail "command failed"
        fi
        continue
    fi
    eval "set -- $line"
    word=$1
    shift
    case $word in
    kagiroku) run_kagiroku "$expect" "$@" ;;
    stdin) stdin_file=$work/$1 ;;
    terminal) on_terminal=true answers=("$@") ;;
    stdout | stderr) check_output "$negate" "$word" "$1" ;;
    exists) check_exists "$negate" "$@" ;;
    cmp)
        if cmp -s "$work/$1" "$work/$2"; then
            [ "$negate" = 0 ] || fail "$1 and $2 are the same"
        else
            [ "$negate" = 1 ] || fail "$1 and $2 differ"
        fi ;;
    size)
        actual=$(stat -c %s "$work/$1" 2>/dev/null) || fail "$1 does not exist"
        [ "$actual" = "$2" ] || fail "$1 has $actual bytes, expected $2" ;;
    random) head -c "$2" /dev/urandom >"$work/$1" ;;
    snapshot) take_snapshot >"$out/snapshot" ;;
    unchanged) take_snapshot | diff -u "$out/snapshot" - >"$out/stdout" || fail "files changed" ;;
    *) fail "unknown script command '$word'" ;;
    esac
done <"$script"
echo "ok ${script##*/}"
