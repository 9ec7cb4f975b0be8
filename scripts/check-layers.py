#!/usr/bin/env python3
"""Checks that the code's folders keep the layer order the README writes down.

The README's "Layout" table names every top folder, top layer first, with the
folders it may include. This reads that table and every `#include "..."` of
the folders' C and C++ files, and fails, naming the file and the line, for an
include of a folder the table does not allow. It also fails when the table
itself lets a folder include one written above it (which would allow a
cycle), or when a folder holding code is missing from it.

    scripts/check-layers.py [ROOT]

ROOT is the source tree (default: the one this script is in). Exit code 0
when the tree keeps the order, 1 when it does not, 2 when the table cannot be
read.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".h", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
FOLDER = re.compile(r"`([A-Za-z0-9_]+)/`")
# Folders with files but no code of the project's layers.
NOT_CODE = {"cmake", "samples", "scripts", "build", "dist", "node_modules"}


class TableError(Exception):
    pass


def read_layers(readme):
    """[(folder, set of folders it may include, or None for any)], top first."""
    try:
        with open(readme, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise TableError(f"cannot read {readme}: {e.strerror}")
    try:
        start = lines.index("## Layout")
    except ValueError:
        raise TableError(f"{readme} has no '## Layout' section")
    layers = []
    in_table = False
    for line in lines[start + 1:]:
        if line.startswith("## "):
            break
        if not line.startswith("|"):
            if in_table:
                break
            continue
        in_table = True
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) < 3 or set(cells[0]) <= set("-: "):
            continue
        names = FOLDER.findall(cells[0])
        if not names:  # the header row
            continue
        allowed = None if cells[2].lower().startswith("any") else set(FOLDER.findall(cells[2]))
        for name in names:
            layers.append((name, allowed))
    if not layers:
        raise TableError(f"{readme}: the Layout section has no table of folders")
    return layers


def table_faults(layers):
    """Faults of the table itself: a folder that may include one above it."""
    faults = []
    position = {name: i for i, (name, _) in enumerate(layers)}
    for i, (name, allowed) in enumerate(layers):
        for other in sorted(allowed or ()):
            if other not in position:
                faults.append(f"README Layout: `{name}/` may include `{other}/`, which the table does not name")
            elif position[other] <= i:
                faults.append(f"README Layout: `{name}/` may include `{other}/`, which is not below it")
    return faults


def source_files(root, folder):
    for base, dirs, files in os.walk(os.path.join(root, folder)):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and d != "node_modules")
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(base, name)


def include_faults(root, layers):
    rules = dict(layers)
    faults = []
    for folder, allowed in layers:
        for path in source_files(root, folder):
            rel = os.path.relpath(path, root)
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m or "/" not in m.group(1):
                        continue  # a file of the same folder
                    target = m.group(1).split("/")[0]
                    if target == folder or (allowed is None and target in rules):
                        continue
                    if target not in rules:
                        # A quoted include of a library's folder ("CLI/CLI.hpp")
                        # is not ours; one of a project folder must be in the table.
                        if os.path.isdir(os.path.join(root, target)):
                            faults.append(f"{rel}:{number}: includes {m.group(1)}: `{target}/` is not in the "
                                          "README's Layout table")
                        continue
                    if target not in allowed:
                        faults.append(f"{rel}:{number}: includes {m.group(1)}: `{folder}/` may not include "
                                      f"`{target}/` (README, Layout)")
    return faults


def missing_folders(root, layers):
    named = {name for name, _ in layers}
    faults = []
    for entry in sorted(os.listdir(root)):
        if entry in named or entry in NOT_CODE or entry.startswith(".") or not os.path.isdir(os.path.join(root, entry)):
            continue
        if any(True for _ in source_files(root, entry)):
            faults.append(f"{entry}/: holds code but is not in the README's Layout table")
    return faults


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    try:
        layers = read_layers(os.path.join(root, "README.md"))
    except TableError as e:
        print(f"check-layers: {e}", file=sys.stderr)
        return 2
    faults = table_faults(layers) + missing_folders(root, layers) + include_faults(root, layers)
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-layers: {len(faults)} fault(s) in the layer order", file=sys.stderr)
        return 1
    print(f"check-layers: {len(layers)} folders keep the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
