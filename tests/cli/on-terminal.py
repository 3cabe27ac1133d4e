#!/usr/bin/env python3
"""Runs a program with a pseudo-terminal for all of its standard streams, as a
user at a shell would, and answers its prompts.

    on-terminal.py ANSWERS PROGRAM ARGS...

ANSWERS holds what is typed, one answer a line, each typed once a prompt (a
line ending in ": ") shows; "^D" types end of input (Ctrl-D). What the
terminal showed goes to standard output, and the program's exit status is this
script's (124 when it did not end within 20 s).
"""
import os
import pty
import select
import sys
import time


def main():
    answers = [line.rstrip("\n") for line in open(sys.argv[1], encoding="utf-8")]
    pid, master = pty.fork()
    if pid == 0:
        os.execv(sys.argv[2], sys.argv[2:])
    shown = b""
    seen = 0  # what the answers so far have replied to
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.1)
        if ready:
            try:
                data = os.read(master, 4096)
            except OSError:  # EIO: the program's side is closed
                break
            if not data:
                break
            shown += data
        # A prompt waits at the end of what is shown, past what was answered.
        if answers and shown.endswith(b": ") and len(shown) > seen:
            answer = answers.pop(0)
            os.write(master, b"\x04" if answer == "^D" else answer.encode() + b"\n")
            seen = len(shown)
    else:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        sys.stdout.buffer.write(shown)
        sys.exit(124)
    _, status = os.waitpid(pid, 0)
    sys.stdout.buffer.write(shown)
    sys.exit(os.waitstatus_to_exitcode(status) if os.WIFEXITED(status) else 128 + os.WTERMSIG(status))


main()
