#!/usr/bin/env zsh
# Prints, one a line, what zsh's completion offers after a command line, using
# the completion functions in FOLDER; runs an interactive zsh on a pseudo-
# terminal, since completion only runs in the line editor.
#
#   zsh-complete.zsh FOLDER LINE...
#
# After each line's matches comes a line "--".
#
# Every match is caught where the completion functions add it (compadd). The
# markers are written split in two, so that the terminal's echo of the
# commands typed here holds none of them.
emulate -L zsh
zmodload zsh/zpty || exit 2
folder=$1
shift

zpty shell zsh -f -i || exit 2
zpty -w shell "PS1=''; fpath=(${(q)folder} \$fpath); autoload -Uz compinit; compinit -u -D"
# A compadd that also prints its matches, unless the caller only asks for
# them in an array (-O, -A, -D), as helpers such as _describe do first.
zpty -w shell 'compadd() {
  if [[ " ${(j: :)@[1,(i)(-|--)]} " == *\ -[OAD]* ]]; then builtin compadd "$@"; return; fi
  local -a caught
  builtin compadd -A caught "$@"
  local match
  for match in $caught; do print -rn -- "<""M>$match<""/M>"; done
  builtin compadd "$@"
}'
zpty -w shell 'complete-and-mark() { zle complete-word; print -rn -- "<""END>"; }; zle -N complete-and-mark; bindkey "^X" complete-and-mark'
# Reads the shell's output until it holds marker (with a pattern, zpty reads
# on past line ends, and a marker need not end a line).
read_until() {
  output=''
  zpty -r shell output "*$1*"
}
# The lines are typed once the shell has run all of the above.
zpty -w shell 'print "<""READY>"'
read_until '<READY>' || exit 2
for line in "$@"; do
  zpty -w -n shell "$line"$'\C-x'
  read_until '<END>' || exit 2
  # The matches, sorted and unique.
  local -aU matches
  matches=(${(f)"$(print -r -- $output | grep -o '<M>[^<]*</M>' | sed 's/^<M>//; s/<\/M>$//')"})
  print -rl -- ${(o)matches} --
  # Ctrl-U empties the line for the next one.
  zpty -w -n shell $'\C-u'
done
zpty -d shell
