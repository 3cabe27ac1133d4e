#!/usr/bin/env python3
"""The program and its man page agree.

  manual_test.py KAGIROKU MANPAGE VERSION

- The man page formats without a warning from groff.
- Every --help text is in the man page, whitespace aside: its usage lines in
  SYNOPSIS, the rest as one piece (so nothing is lost, reordered or mangled by
  roff, such as a "-" printed as a hyphen or a line taken for a request).
- Every option a help text names is one the program accepts.
- -V, --version and "version" print "kagiroku VERSION", the man page's footer
  names the same version.
"""
import re
import subprocess
import sys

COMMANDS = ["", "encrypt", "decrypt", "check", "info", "genpass", "version"]
# A valid value for each placeholder a help text uses.
VALUES = {"OUT": "x.k", "PATH": "x", "FILE": "pw", "1|2": "1", "LOGN": "10", "NAME": "n", "LEN": "8", "N": "4"}

failures = []


def fail(message):
    failures.append(message)


def run(argv):
    return subprocess.run(argv, capture_output=True, text=True)


def squeeze(text):
    return " ".join(text.split())


def render(manpage):
    # Wide lines, so that no line is broken; no overstriking for bold.
    result = run(["groff", "-man", "-Tutf8", "-rLL=1000n", "-P-cbou", manpage])
    if result.returncode != 0:
        sys.exit("groff failed: " + result.stderr)
    return result.stdout


def check_warnings(manpage):
    result = run(["groff", "-man", "-ww", "-z", manpage])
    if result.stderr.strip():
        fail("groff warns about the man page:\n" + result.stderr)


def split_usage(help_text):
    """The usage lines (without "usage: ") and the rest of a help text."""
    lines = help_text.split("\n")
    end = lines.index("") if "" in lines else len(lines)
    usage = [line[len("usage: "):] if line.startswith("usage: ") else line for line in lines[:end]]
    return usage, "\n".join(lines[end:])


def check_help_in_man(program, command, man):
    result = run([program] + ([command] if command else []) + ["--help"])
    name = "kagiroku %s--help" % (command + " " if command else "")
    if result.returncode != 0 or not result.stdout.startswith("usage: "):
        fail("%s: exit status %d, output %r" % (name, result.returncode, result.stdout[:60]))
        return ""
    usage, rest = split_usage(result.stdout)
    synopsis = man[man.index("SYNOPSIS"):man.index("DESCRIPTION")]
    for line in usage:
        if squeeze(line) not in squeeze(synopsis):
            fail("%s: the usage line %r is not in the man page's SYNOPSIS" % (name, line.strip()))
    if squeeze(rest) not in squeeze(man):
        fail("%s: the text after the usage lines is not in the man page:\n%s" % (name, rest))
    return result.stdout


def check_options_accepted(program, command, help_text):
    for line in help_text.split("\n"):
        match = re.match(r" {2,6}(-\S+(?:, --\S+)?(?: \S+)?)(?: {2,}|$)", line)
        if not match:
            continue
        variants = match.group(1).split(", ")
        value = variants[-1].partition(" ")[2]  # "-o, --output OUT": both take OUT
        for variant in variants:
            option = variant.partition(" ")[0]
            argv = [program, command, option] + ([VALUES[value]] if value else []) + ["--help"]
            result = run(argv)
            if result.returncode != 0:
                fail("%s: exit status %d: %s" % (" ".join(argv[1:]), result.returncode, result.stderr.strip()))


def check_version(program, man, version):
    expected = "kagiroku %s\n" % version
    for argv in (["-V"], ["--version"], ["version"]):
        result = run([program] + argv)
        if result.returncode != 0 or result.stdout != expected:
            fail("kagiroku %s printed %r (exit status %d), expected %r"
                 % (argv[0], result.stdout, result.returncode, expected))
    if "KagiRoku %s" % version not in man:
        fail("the man page does not name version %s" % version)


def main():
    program, manpage, version = sys.argv[1:4]
    check_warnings(manpage)
    man = render(manpage)
    for command in COMMANDS:
        help_text = check_help_in_man(program, command, man)
        if command and command != "version":
            check_options_accepted(program, command, help_text)
    check_version(program, man, version)
    for message in failures:
        print("FAIL: " + message)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
