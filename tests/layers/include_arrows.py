#!/usr/bin/env python3
"""The direction of calls, checked on every #include of the tree.

Each room of the program may include the rooms its row names and no other;
an include outside its row is an arrow the layout does not have. Tests,
fuzzers and benchmarks stand above everything and are not checked.

  include_arrows.py ROOT          checks the tree
  include_arrows.py --self-test   checks that a forbidden arrow is caught
"""
import os
import re
import sys

ENGINE_BELOW_FORMATS = ["engine/core", "engine/files", "engine/text", "engine/crypto"]
ENGINE = ENGINE_BELOW_FORMATS + ["engine/format", "engine/format1", "engine/format2"]

# room -> the rooms it may include (itself always).
ALLOWED = {
    "engine/core": [],
    # Files name themselves in UTF-16 on Windows (WideText.h).
    "engine/files": ["engine/core", "engine/text"],
    "engine/text": ["engine/core"],
    "engine/crypto": ["engine/core"],
    "engine/format": ENGINE_BELOW_FORMATS,
    "engine/format1": ENGINE_BELOW_FORMATS + ["engine/format"],
    "engine/format2": ENGINE_BELOW_FORMATS + ["engine/format"],
    "engine/testing": ENGINE,
    "lha": ["engine/core"],
    "settings": ENGINE_BELOW_FORMATS,
    "archiver": ENGINE_BELOW_FORMATS + ["lha"],
    "app": ENGINE + ["settings", "archiver"],
    # The front ends stand on app/; of the engine they see only the rooms
    # below the formats (streams, progress, errors, wiped memory, names).
    "ui": ["app", "settings", "archiver"] + ENGINE_BELOW_FORMATS,
    "ui/win32": ["ui", "app", "settings", "archiver"] + ENGINE_BELOW_FORMATS,
    "cli": ["app", "settings", "archiver"] + ENGINE_BELOW_FORMATS,
    # The stub compiles the formats' freestanding C and scrypt's mixing step.
    "stub": ["engine/format", "engine/crypto"],
}
# One arrow the layout does not have yet, named here so that no other joins it:
# Windows' reserved device names are the stored-name rule's (to move below).
KNOWN = {("engine/files/FilePlatformWin32.cpp", "engine/format/StoredName.h")}
UNCHECKED = ("tests/", "fuzz/", "bench/", "build", "cmake/", "resources/", "scripts/", "docs/")
SOURCE = re.compile(r"\.(c|cc|cpp|h|hpp|inc)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def room_of(path):
    """The longest room that path lies in, or None."""
    best = None
    for room in list(ALLOWED) + ["tests", "fuzz", "bench"]:
        if path == room or path.startswith(room + "/"):
            if best is None or len(room) > len(best):
                best = room
    return best


def arrows(files):
    """(file, included, from-room, to-room) for every include outside its row."""
    wrong = []
    for path, text in files:
        source = room_of(path)
        if source is None or source not in ALLOWED:
            continue
        for included in INCLUDE.findall(text):
            target = room_of(included)
            if target is None or target == source or target in ALLOWED[source]:
                continue
            if (path, included) in KNOWN:
                continue
            wrong.append((path, included, source, target))
    return wrong


def tree(root):
    for folder, dirs, names in os.walk(root):
        rel = os.path.relpath(folder, root)
        rel = "" if rel == "." else rel.replace(os.sep, "/") + "/"
        dirs[:] = [d for d in dirs if not (rel + d + "/").startswith(UNCHECKED) and not d.startswith(".")]
        for name in names:
            if SOURCE.search(name):
                with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                    yield rel + name, f.read()


def self_test():
    cases = [
        ("engine/core/X.h", '#include "engine/files/BinaryFile.h"\n', True),
        ("engine/format1/X.cpp", '#include "engine/format2/SealedContainer.h"\n', True),
        ("lha/X.cpp", '#include "engine/files/BinaryFile.h"\n', True),
        ("cli/X.cpp", '#include "engine/format/ContainerLayout.h"\n', True),
        ("ui/X.cpp", '#include "engine/format2/SealedContainer.h"\n', True),
        ("ui/win32/X.cpp", '#include "engine/format1/Container.h"\n', True),
        ("app/X.cpp", '#include "ui/Texts.h"\n', True),
        ("settings/X.cpp", '#include "app/Containers.h"\n', True),
        ("engine/files/X.cpp", '#include "engine/format/StoredName.h"\n', True),
        ("engine/text/X.cpp", '#include "engine/files/BinaryFile.h"\n', True),
        ("app/X.cpp", '#include "engine/format2/SealedContainer.h"\n', False),
        ("ui/win32/X.cpp", '#include "ui/Texts.h"\n', False),
        ("lha/X.cpp", '#include "engine/core/ByteStream.h"\n', False),
        ("engine/format2/X.cpp", '  #  include "engine/format/Crc32.h"\n', False),
    ]
    failed = 0
    for path, text, forbidden in cases:
        if bool(arrows([(path, text)])) != forbidden:
            print("self-test: %s with %s %s" % (path, text.strip(), "passed" if forbidden else "failed"))
            failed += 1
    return failed


def main():
    if sys.argv[1:] == ["--self-test"]:
        return 1 if self_test() else 0
    wrong = arrows(tree(sys.argv[1]))
    for path, included, source, target in wrong:
        print("%s: includes %s (%s -> %s is no arrow of the layout)" % (path, included, source, target))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
