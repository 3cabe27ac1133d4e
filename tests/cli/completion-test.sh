#!/usr/bin/env bash
# The bash and the zsh completion of kagiroku offer the same, expected words
# after each command line below, typed in a folder that holds a.txt, b.k and
# the folder sub.
#
#   completion-test.sh FOLDER     (FOLDER holds kagiroku.bash and _kagiroku)
set -uo pipefail
folder=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" && touch a.txt b.k && mkdir sub

# A command line (a trailing space starts a new, empty word) | what it offers.
cases=(
    'kagiroku |check decrypt encrypt genpass help info version'
    'kagiroku en|encrypt'
    'kagiroku -|--help --version -V -h'
    'kagiroku help d|decrypt'
    'kagiroku encrypt --f|--force --format'
    'kagiroku encrypt --q|--quiet'
    'kagiroku encrypt --format |1 2'
    'kagiroku encrypt --kdf-cost |'
    'kagiroku encrypt -o |a.txt b.k sub'
    'kagiroku encrypt a|a.txt'
    'kagiroku decrypt --e|--extract'
    'kagiroku decrypt --o|--output'
    'kagiroku check --password-file s|sub'
    'kagiroku info -|--help --quiet -h -q'
    'kagiroku genpass |--digits --help --length --quiet --symbols --upper --words -h -n -q'
    'kagiroku genpass -n |'
)

# Prints, for each line, what bash's completion offers, sorted, then "--".
bash_offers() {
    bash --norc -c '
        source "$1"
        shift
        for line in "$@"; do
            read -ra COMP_WORDS <<<"$line"
            [[ $line == *" " ]] && COMP_WORDS+=("")
            COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
            _kagiroku
            printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort -u | grep -v "^$"
            echo --
        done' bash "$folder/kagiroku.bash" "$@"
}

zsh_offers() {
    local words=() word
    zsh -f "$here/zsh-complete.zsh" "$folder" "$@" | while IFS= read -r word; do
        if [ "$word" = -- ]; then
            [ ${#words[@]} -eq 0 ] || printf '%s\n' "${words[@]}" | LC_ALL=C sort -u
            echo --
            words=()
        else
            words+=("$word")
        fi
    done
}

lines=() expected=''
for c in "${cases[@]}"; do
    lines+=("${c%%|*}")
    offers=${c#*|}
    expected+=$(printf '%s\n' $offers | LC_ALL=C sort -u)${offers:+$'\n'}$'--\n'
done

status=0
for shell in bash zsh; do
    if ! command -v "$shell" >/dev/null; then
        echo "FAIL: $shell is not installed (scripts/setup.sh installs it)"
        status=1
        continue
    fi
    actual=$("${shell}_offers" "${lines[@]}")$'\n'
    if [ "$actual" != "$expected" ]; then
        echo "FAIL: $shell completes otherwise than expected:"
        diff <(paste -d'|' <(printf '%s\n' "${lines[@]}") <(echo -n "$expected" | awk '/^--$/ { print s; s = ""; next } { s = s (s ? " " : "") $0 }')) \
             <(paste -d'|' <(printf '%s\n' "${lines[@]}") <(echo -n "$actual" | awk '/^--$/ { print s; s = ""; next } { s = s (s ? " " : "") $0 }'))
        status=1
    fi
done
exit $status
