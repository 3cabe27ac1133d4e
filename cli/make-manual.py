#!/usr/bin/env python3
"""Makes the man page, the --help texts and the shell completions of kagiroku
from its one manual source (cli/Manual.txt; its header states the format).

  make-manual.py MANUAL VERSION OUTDIR

writes into OUTDIR:
  kagiroku.1       the man page (roff, man macros)
  HelpTexts.inc    the help texts as a C++ table {command, text}
  kagiroku.bash    bash completion (needs no bash-completion helpers)
  _kagiroku        zsh completion
Fails, naming the line, on a help line wider than 79 columns or on a block it
cannot place.
"""
import os
import re
import sys

HELP_WIDTH = 79
# Option values completed with file names; other values are free text, and
# values written as a|b|c are offered as choices.
FILE_VALUES = {"FILE", "OUT", "PATH", "SOURCE", "CONTAINER"}


class ManualError(Exception):
    pass


class Block:
    """A run of non-blank lines: usage, list, commands or paragraph."""

    def __init__(self, lines, first_line):
        self.lines = lines
        self.first_line = first_line
        if lines[0].startswith("usage: "):
            self.kind = "usage"
        elif all(line.startswith("  $ ") for line in lines):
            self.kind = "commands"
        elif all(line.startswith(" ") for line in lines):
            self.kind = "list"
        else:
            self.kind = "paragraph"

    def usage_lines(self):
        """The usage lines without "usage: ", continuations moved left as much."""
        return [line[len("usage: "):] for line in self.lines]

    def term_width(self):
        """Where a list's descriptions start, counted from its terms."""
        for line in self.lines:
            match = re.match(r"( +)(\S+(?: \S+)*) {2,}\S", line)
            if match and len(match.group(1)) < 8:
                return match.end() - 1 - len(match.group(1))
        return 8

    def entries(self):
        """A list's entries as (term, description) pairs."""
        entries = []
        for line in self.lines:
            indent = len(line) - len(line.lstrip(" "))
            text = line.strip()
            if indent < 8:
                parts = re.split(r" {2,}", text, maxsplit=1)
                entries.append([parts[0], parts[1] if len(parts) > 1 else ""])
            elif not entries:
                raise ManualError("line %d: a list starts with a continuation line" % self.first_line)
            else:
                entries[-1][1] = (entries[-1][1] + " " + text).strip()
        return [tuple(e) for e in entries]


class Help:
    def __init__(self, command, first_line):
        self.command = command  # "" for the program's overview
        self.first_line = first_line
        self.lines = []
        self.blocks = []


def split_blocks(numbered_lines):
    """Blocks end at blank lines, and (but for usage lines) where indented
    lines follow unindented ones or the other way round, so that a list may
    follow its heading line directly."""
    blocks, current, first = [], [], 0
    for number, line in numbered_lines + [(0, "")]:
        indented = line.startswith(" ")
        if current and line.strip() and not current[0].startswith("usage: ") and \
                indented != current[-1].startswith(" "):
            blocks.append(Block(current, first))
            current = []
        if line.strip():
            if not current:
                first = number
            current.append(line.rstrip())
        elif current:
            blocks.append(Block(current, first))
            current = []
    return blocks


def parse(path):
    """The manual as a list of items: ("title", name, section), ("section", name),
    ("synopsis",), ("blocks", [Block]) and ("help", Help)."""
    items, text, help_ = [], [], None
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")

    def flush():
        if text:
            items.append(("blocks", split_blocks(text)))
            text.clear()

    for number, line in enumerate(lines, 1):
        if help_ is not None:
            if line == "@end":
                help_.blocks = split_blocks(help_.lines)
                items.append(("help", help_))
                help_ = None
            elif line.startswith("@"):
                raise ManualError("line %d: %s inside a help text" % (number, line.split()[0]))
            else:
                if len(line) > HELP_WIDTH:
                    raise ManualError("line %d: wider than %d columns" % (number, HELP_WIDTH))
                help_.lines.append((number, line))
            continue
        if line.startswith("#"):
            continue
        if not line.startswith("@"):
            text.append((number, line))
            continue
        flush()
        word, _, rest = line.partition(" ")
        if word == "@title":
            name, section = rest.split()
            items.append(("title", name, section))
        elif word == "@section":
            items.append(("section", rest.strip().strip('"')))
        elif word == "@synopsis":
            items.append(("synopsis",))
        elif word == "@help":
            help_ = Help(rest.strip(), number)
        else:
            raise ManualError("line %d: unknown directive %s" % (number, word))
    if help_ is not None:
        raise ManualError("line %d: @help without @end" % help_.first_line)
    flush()
    return items


def helps(items):
    return [item[1] for item in items if item[0] == "help"]


def help_text(help_):
    lines = [line for _, line in help_.lines]
    while lines and not lines[0].strip():
        lines.pop(0)
    while lines and not lines[-1].strip():
        lines.pop()
    return "\n".join(line.rstrip() for line in lines) + "\n"


# --- the man page -------------------------------------------------------------

def roff_escape(text):
    """Text as roff prints it literally: the minus, quotes and backslash as
    themselves, and no line mistaken for a request."""
    out = []
    for c in text:
        out.append({"\\": "\\e", "-": "\\-", "'": "\\(aq", "`": "\\(ga", "^": "\\(ha",
                    "~": "\\(ti"}.get(c, c))
    line = "".join(out)
    return "\\&" + line if line.startswith(".") else line


def roff_term(term):
    """A list entry's term: options and command words bold, placeholders
    (capitals, or choices such as 1|2) in italics."""
    words = []
    for word in re.split(r"( |, )", term):
        if word in (" ", ", ", ""):
            words.append(word)
        elif word.startswith("-") or re.fullmatch(r"[a-z]+", word):
            words.append("\\fB" + roff_escape(word) + "\\fR")
        elif re.fullmatch(r"[A-Z][A-Z0-9|]*|[0-9]+\|[0-9|]+", word):
            words.append("\\fI" + roff_escape(word) + "\\fR")
        else:
            words.append(roff_escape(word))
    return "".join(words)


def roff_blocks(blocks, out):
    previous = None
    for block in blocks:
        if block.kind == "usage":
            continue  # shown in SYNOPSIS
        if block.kind == "paragraph":
            out.append(".PP")
            out.extend(roff_escape(line.strip()) for line in block.lines)
        elif block.kind == "commands":
            out.extend([".PP", ".RS 4", ".nf"])
            out.extend(roff_escape(line[len("  $ "):]) for line in block.lines)
            out.extend([".fi", ".RE"])
        else:
            # A list stands apart from the text before it, unless that is its heading ("commands:").
            if previous is not None and not previous.lines[-1].endswith(":"):
                out.append(".sp")
            out.extend([".RS 2", ".PD 0"])
            for term, description in block.entries():
                out.extend([".TP %d" % block.term_width(), roff_term(term), roff_escape(description)])
            out.extend([".PD", ".RE"])
        previous = block


def man_page(items, version):
    out = ['.\\" Generated by cli/make-manual.py from cli/Manual.txt; edit that file.']
    for item in items:
        kind = item[0]
        if kind == "title":
            out.append('.TH %s %s "" "KagiRoku %s" "User Commands"' % (item[1], item[2], version))
            out.extend([".nh", ".ad l"])
        elif kind == "section":
            out.append('.SH "%s"' % item[1])
        elif kind == "synopsis":
            out.append(".nf")
            shown = set()
            for help_ in helps(items):
                for block in help_.blocks:
                    if block.kind == "usage":
                        for line in block.usage_lines():
                            if line not in shown:
                                out.append(roff_escape(line))
                            shown.add(line)
            out.append(".fi")
        elif kind == "blocks":
            roff_blocks(item[1], out)
        elif kind == "help":
            if item[1].command:
                out.append(".SS %s" % item[1].command)
            roff_blocks(item[1].blocks, out)
    return "\n".join(out) + "\n"


# --- the help texts -----------------------------------------------------------

def cpp_string(text):
    escaped = text.replace("\\", "\\\\").replace('"', '\\"')
    lines = escaped.split("\n")
    parts = ['"%s\\n"' % line for line in lines[:-1]]
    return "\n     ".join(parts)


def help_table(items):
    out = ["// Generated by cli/make-manual.py from cli/Manual.txt; edit that file.",
           "// The --help texts: the command's name (empty: the program's) and its text.",
           "struct HelpTextEntry {", "    const char* command;", "    const char* text;", "};",
           "const HelpTextEntry HelpTexts[] = {"]
    for help_ in helps(items):
        out.append('    {"%s",\n     %s},' % (help_.command, cpp_string(help_text(help_))))
    out.append("};")
    return "\n".join(out) + "\n"


# --- the completions ----------------------------------------------------------

class Option:
    def __init__(self, names, value, description):
        self.names = names        # e.g. ["-o", "--output"]
        self.value = value        # e.g. "OUT", or "" when it takes none
        self.description = description


def command_summaries(items):
    """(command, summary) from the overview's list of commands."""
    for help_ in helps(items):
        if help_.command:
            continue
        for block in help_.blocks:
            if block.kind == "list":
                return [(term, text) for term, text in block.entries() if re.fullmatch(r"[a-z]+", term)]
    raise ManualError("the overview lists no commands")


def command_options(help_):
    options = [Option(["-h", "--help"], "", "print the command's help")]
    for block in help_.blocks:
        if block.kind != "list":
            continue
        for term, description in block.entries():
            if not term.startswith("-"):
                continue
            names, value = [], ""
            for variant in term.split(", "):
                name, _, argument = variant.partition(" ")
                names.append(name)
                value = argument or value
            options.append(Option(names, value, description))
    return options


def command_operand(help_):
    """What the command's one operand is completed with: "file" or ""."""
    usage = " ".join(" ".join(b.lines) for b in help_.blocks if b.kind == "usage")
    last = usage.split()[-1] if usage else ""
    return "file" if last.split("|")[0] in FILE_VALUES else ""


def value_kind(value):
    if value in FILE_VALUES:
        return "file"
    if "|" in value:
        return "choices"
    return "free"


def bash_completion(items):
    summaries = command_summaries(items)
    words = " ".join(name for name, _ in summaries)
    out = ["# bash completion for kagiroku(1). Generated by cli/make-manual.py from",
           "# cli/Manual.txt; edit that file.",
           "_kagiroku_files() {",
           "    compopt -o filenames 2>/dev/null",
           "    local IFS=$'\\n'",
           "    COMPREPLY=($(compgen -f -- \"$1\"))",
           "}",
           "",
           "_kagiroku() {",
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}",
           "    COMPREPLY=()",
           "    if [ \"$COMP_CWORD\" -eq 1 ]; then",
           "        case $cur in",
           "        -*) COMPREPLY=($(compgen -W '-h --help -V --version' -- \"$cur\")) ;;",
           "        *) COMPREPLY=($(compgen -W '%s' -- \"$cur\")) ;;" % words,
           "        esac",
           "        return",
           "    fi",
           "    local options='' operand=''",
           "    case ${COMP_WORDS[1]} in",
           "    help)",
           "        [ \"$COMP_CWORD\" -eq 2 ] && COMPREPLY=($(compgen -W '%s' -- \"$cur\"))"
           % " ".join(h.command for h in helps(items) if h.command),
           "        return ;;"]
    for help_ in helps(items):
        if not help_.command:
            continue
        options = command_options(help_)
        out.append("    %s)" % help_.command)
        cases = []
        for option in options:
            if not option.value:
                continue
            kind = value_kind(option.value)
            action = {"file": '_kagiroku_files "$cur"',
                      "choices": "COMPREPLY=($(compgen -W '%s' -- \"$cur\"))" % option.value.replace("|", " "),
                      "free": ":"}[kind]
            cases.append("        %s) %s; return ;;" % ("|".join(option.names), action))
        if cases:
            out.append("        case $prev in")
            out.extend(cases)
            out.append("        esac")
        out.append("        options='%s'" % " ".join(n for o in options for n in o.names))
        out.append("        operand='%s' ;;" % command_operand(help_))
    out.extend(["    *) return ;;",
                "    esac",
                "    if [[ $cur == -* || -z $operand ]]; then",
                "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))",
                "    elif [ -n \"$operand\" ]; then",
                "        _kagiroku_files \"$cur\"",
                "    fi",
                "}",
                "complete -F _kagiroku kagiroku"])
    return "\n".join(out) + "\n"


def zsh_quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


def zsh_description(text):
    # Within an option's explanation, _arguments reads "[" and "]" as its own syntax.
    return re.sub(r"([\[\]\\])", r"\\\1", text)


def zsh_name(text):
    # _describe splits "name:description" at the first colon.
    return text.replace(":", "\\:")


def zsh_argument(option):
    description = "[" + zsh_description(option.description) + "]"
    action = ""
    if option.value:
        kind = value_kind(option.value)
        action = ":" + option.value.lower().replace("|", " or ") + ":" + {
            "file": "_files", "choices": "(" + option.value.replace("|", " ") + ")", "free": " "}[kind]
    names = []
    for name in option.names:
        if option.value:
            name += "=" if name.startswith("--") else "+"
        names.append(name)
    exclusion = "(" + " ".join(option.names) + ")" if len(option.names) > 1 else ""
    if len(names) == 1:
        return zsh_quote(exclusion + names[0] + description + action)
    return zsh_quote(exclusion) + "{" + ",".join(names) + "}" + zsh_quote(description + action)


def zsh_completion(items):
    summaries = command_summaries(items)
    out = ["#compdef kagiroku",
           "# zsh completion for kagiroku(1). Generated by cli/make-manual.py from",
           "# cli/Manual.txt; edit that file.",
           "",
           "_kagiroku() {",
           "  local -a commands",
           "  commands=("]
    out.extend("    " + zsh_quote(zsh_name(name) + ":" + summary) for name, summary in summaries)
    out.extend(["  )",
                "  if (( CURRENT == 2 )); then",
                "    if [[ $PREFIX == -* ]]; then",
                "      compadd -- -h --help -V --version",
                "    else",
                "      _describe -t commands 'kagiroku command' commands",
                "    fi",
                "    return",
                "  fi",
                "  local command=$words[2]",
                "  shift words",
                "  (( CURRENT-- ))",
                "  curcontext=\"${curcontext%:*:*}:kagiroku-$command:\"",
                "  case $command in",
                "  help)",
                "    (( CURRENT == 2 )) && _describe -t commands 'kagiroku command' commands ;;"])
    for help_ in helps(items):
        if not help_.command:
            continue
        arguments = [zsh_argument(option) for option in command_options(help_)]
        if command_operand(help_):
            arguments.append(zsh_quote(":file:_files"))
        out.append("  %s)" % help_.command)
        out.append("    _arguments -s -S \\")
        out.extend("      %s \\" % argument for argument in arguments[:-1])
        out.append("      %s ;;" % arguments[-1])
    out.extend(["  esac", "}", "", '_kagiroku "$@"'])
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    manual, version, outdir = argv[1:]
    try:
        items = parse(manual)
        products = {
            "kagiroku.1": man_page(items, version),
            "HelpTexts.inc": help_table(items),
            "kagiroku.bash": bash_completion(items),
            "_kagiroku": zsh_completion(items),
        }
    except ManualError as error:
        sys.exit("%s: %s" % (manual, error))
    os.makedirs(outdir, exist_ok=True)
    for name, text in products.items():
        path = os.path.join(outdir, name)
        # Unchanged outputs keep their time, so that nothing rebuilds for nothing.
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                if f.read() == text:
                    continue
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main(sys.argv)
