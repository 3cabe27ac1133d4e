#!/usr/bin/env python3
"""Every ELF program and library under a build folder has a safe run path.

    runpath_test.py BUILD_DIR

An empty entry in DT_RPATH or DT_RUNPATH (as in "::::") or a relative one
("lib", "../x") makes the dynamic loader look in the current folder, or
below it, for every library the program needs: whoever controls that
folder then runs code in the program. Only absolute folders and folders
from $ORIGIN are allowed. The dynamic section is read with readelf.
"""
import os
import re
import subprocess
import sys

ET_EXEC, ET_DYN = 2, 3
RUNPATH = re.compile(r"\((RPATH|RUNPATH)\)\s+Library r(?:un)?path: \[(.*)\]")


def linked_elf(path):
    """True for an ELF program or shared library (not an object file)."""
    try:
        with open(path, "rb") as f:
            head = f.read(18)
    except OSError:
        return False
    if len(head) < 18 or head[:4] != b"\x7fELF":
        return False
    order = "little" if head[5] == 1 else "big"
    return int.from_bytes(head[16:18], order) in (ET_EXEC, ET_DYN)


def unsafe_entries(path):
    out = subprocess.run(["readelf", "-dW", path], check=True, capture_output=True, text=True).stdout
    bad = []
    for kind, value in RUNPATH.findall(out):
        wrong = [e for e in value.split(":") if not e.startswith(("/", "$ORIGIN", "${ORIGIN}"))]
        if wrong:
            bad.append(f"{kind} [{value}]: {len(wrong)} empty or relative entries, e.g. {wrong[0]!r}")
    return bad


def main():
    root = sys.argv[1]
    checked, failures = 0, []
    for folder, dirs, files in os.walk(root):
        for name in files:
            path = os.path.join(folder, name)
            if os.path.islink(path) or not linked_elf(path):
                continue
            checked += 1
            failures += [f"{os.path.relpath(path, root)}: {b}" for b in unsafe_entries(path)]
    print(f"{checked} ELF files checked")
    for failure in failures:
        print("FAIL", failure)
    if checked == 0:
        print("FAIL no ELF program or library found under", root)
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
