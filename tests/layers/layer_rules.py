#!/usr/bin/env python3
"""Two rules of the layout that an #include does not show, checked on the tree.

Formats at the bottom: the front ends (cli/, ui/) never compare with a
format; they name one only to hand the user's choice to app/, and ask app/
what a format allows (TraitsOf).
Words at the top: below the front ends nothing prints, writes to a console or
shows a message box (the LHA library, a program of its own, is not checked).

  layer_rules.py ROOT          checks the tree
  layer_rules.py --self-test   checks that each rule catches what it forbids
"""
import os
import re
import sys

FRONT_ENDS = ("cli/", "ui/")
BELOW = ("engine/", "app/", "settings/", "archiver/")
SOURCE = re.compile(r"\.(c|cc|cpp|h|hpp|inc)$")

FORMAT_NAME = r"(?:\w*[Ff]ormat\b|\w*[Ff]ormat\(\))"
FORMAT_CONSTANT = r"(?:OriginalFormat|SealedFormat|UnknownFormat)"
FORMAT_COMPARISON = [
    # format == 2, info.format != 1, RunFormat() < 2
    re.compile(r"\b" + FORMAT_NAME + r"\s*(?:==|!=|<=|>=|<|>)\s*(?:\d|\w*Format\b)"),
    # 2 == format, SealedFormat != kind.format
    re.compile(r"(?:\b\d+|\b" + FORMAT_CONSTANT + r")\s*(?:==|!=|<=|>=|<|>)\s*[\w.>-]*[Ff]ormat\b"),
    re.compile(r"[=!]=\s*" + FORMAT_CONSTANT + r"\b"),
    re.compile(r"\bcase\s+" + FORMAT_CONSTANT + r"\b"),
    re.compile(r"\bswitch\s*\(\s*[\w.>-]*[Ff]ormat(?:\(\))?\s*\)"),
]
SHOWING = re.compile(
    r"\b(?:std::)?(?:printf|fprintf|vfprintf|puts|fputs|perror|cout|cerr|clog)\b\s*(?:\(|<<)"
    r"|\bMessageBox\w*\s*\(|\bWriteConsole\w*\s*\("
)
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
STRING = re.compile(r'"(?:\\.|[^"\\\n])*"')


def code_of(text):
    """The text without comments and string contents, lines kept."""
    text = COMMENT.sub(lambda m: "\n" * m.group(0).count("\n"), text)
    return STRING.sub('""', text)


def faults(files):
    """(file, line, rule) for every line that breaks a rule."""
    found = []
    for path, text in files:
        front = path.startswith(FRONT_ENDS)
        below = path.startswith(BELOW)
        if not (front or below):
            continue
        for number, line in enumerate(code_of(text).split("\n"), 1):
            if front and any(p.search(line) for p in FORMAT_COMPARISON):
                found.append((path, number, "compares with a format (ask TraitsOf in app/Formats.h)"))
            if below and SHOWING.search(line):
                found.append((path, number, "prints or shows below the front ends (return a status instead)"))
    return found


def tree(root):
    for folder in FRONT_ENDS + BELOW:
        for base, dirs, names in os.walk(os.path.join(root, folder)):
            for name in names:
                if SOURCE.search(name):
                    path = os.path.join(base, name)
                    with open(path, encoding="utf-8", errors="replace") as f:
                        yield os.path.relpath(path, root).replace(os.sep, "/"), f.read()


def self_test():
    cases = [
        ("ui/X.cpp", "if (outcome.format == SealedFormat) x();", True),
        ("ui/win32/X.cpp", "bool a = kind.format != 1;", True),
        ("cli/X.cpp", "return options.format==2 ? a : b;", True),
        ("cli/X.cpp", "if (SealedFormat == info.format) x();", True),
        ("cli/X.cpp", "if (RunFormat() > 1) x();", True),
        ("ui/X.cpp", "case OriginalFormat: break;", True),
        ("ui/X.cpp", "switch (outcome.format) {", True),
        ("app/X.cpp", 'std::fprintf(stderr, "x");', True),
        ("archiver/X.cpp", 'MessageBoxW(nullptr, L"x", L"y", MB_OK);', True),
        ("engine/files/X.cpp", 'std::cerr << "x";', True),
        ("settings/X.cpp", 'puts("x");', True),
        # What the rules allow.
        ("app/X.cpp", "if (format == SealedFormat) x();", False),
        ("ui/X.cpp", "return Checked(tag) ? SealedFormat : OriginalFormat;", False),
        ("ui/X.cpp", "if (TraitsOf(outcome.format).authenticated) x();", False),
        ("cli/X.cpp", "request.format = options.format;", False),
        ("ui/X.cpp", "switch (FitPassword(password, format, true)) {", False),
        ("ui/X.cpp", "// format == 2 in a comment", False),
        ("ui/X.cpp", 'Text("format == 2");', False),
        ("cli/X.cpp", 'std::fprintf(stderr, "x");', False),
        ("lha/X.cpp", 'MessageBoxW(nullptr, L"x", L"y", MB_OK);', False),
        ("engine/X.cpp", "int n = snprintf(buffer, size, fmt);", False),
    ]
    failed = 0
    for path, text, broken in cases:
        if bool(faults([(path, text)])) != broken:
            print("self-test: %s with %s %s" % (path, text, "passed" if broken else "failed"))
            failed += 1
    return failed


def main():
    if sys.argv[1:] == ["--self-test"]:
        return 1 if self_test() else 0
    found = faults(tree(sys.argv[1]))
    for path, line, rule in found:
        print("%s:%d: %s" % (path, line, rule))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
