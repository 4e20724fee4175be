#!/usr/bin/env python3
"""Fails when a library includes a header of a library above it or beside it.

Reads the layer order from scripts/layers.txt and checks every `#include "<library>/..."` line
under src/<library>/ and tests/<library>/, and every DEPS list of a library's CMakeLists.txt.
Usage: check-layers.py [repository root]   (default: the repository this script is in)
"""

import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/[^"]*"')
DEPS = re.compile(r"morvath_subsystem\(\s*(\w+)((?:\s+[^)]*)?)\)", re.S)


def read_layers(root):
    rank = {}
    lines = (root / "scripts" / "layers.txt").read_text().splitlines()
    for level, line in enumerate(l for l in lines if l.strip() and not l.lstrip().startswith("#")):
        for library in line.split():
            rank[library] = level
    return rank


def allowed(rank, library, target):
    return target == library or (target in rank and rank[target] < rank[library])


def check(root):
    rank = read_layers(root)
    faults = []

    for folder in sorted(p for p in (root / "src").iterdir() if p.is_dir()):
        if folder.name not in rank:
            faults.append(f"src/{folder.name}: a library missing from scripts/layers.txt")

    def check_includes(base, extra):
        for folder in sorted(p for p in base.iterdir() if p.is_dir() and p.name in rank):
            library = folder.name
            for path in sorted(folder.rglob("*")):
                if path.suffix not in (".h", ".cpp") or not path.is_file():
                    continue
                for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = match.group(1)
                    if target in extra or allowed(rank, library, target):
                        continue
                    where = "above or beside it" if target in rank else "that is not a library below it"
                    faults.append(f"{path.relative_to(root)}:{number}: {library} includes "
                                  f"{line.strip()[len('#include '):].strip()}, {where}")

    check_includes(root / "src", set())
    if (root / "tests").is_dir():
        check_includes(root / "tests", {"fixtures"})

    for cmake in sorted((root / "src").glob("*/CMakeLists.txt")):
        for match in DEPS.finditer(cmake.read_text()):
            library, rest = match.group(1), match.group(2).split()
            for dep in rest[rest.index("DEPS") + 1:] if "DEPS" in rest else []:
                target = dep.removeprefix("morvath_")
                if dep.startswith("morvath_") and not (target != library and allowed(rank, library, target)):
                    faults.append(f"{cmake.relative_to(root)}: {library} depends on {dep}, not a library below it")
    return faults


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent
    faults = check(root)
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"layer check failed: {len(faults)} upward include(s) or dependency(ies); "
              "the order is in scripts/layers.txt", file=sys.stderr)
        return 1
    print("layer check passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
