#!/usr/bin/env python3
"""Checks the include graph against cmake/layers.tsv.

Fails on an include of a higher layer, on an include cycle between units
(a unit is a header with its source: ui/main.h and ui/main.cpp), on a source
folder the table does not name, and on an include it cannot find.
  scripts/check-layers.py [ROOT]
"""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
SKIP = {".git", "build"}
SOURCE = (".h", ".cpp", ".c")
# Where a quoted include is looked for, after the including file's folder:
# the include folders the build gives.
SEARCH = ["", "tests", "tests/e2e"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read_table():
    layers = {}
    with open(os.path.join(ROOT, "cmake", "layers.tsv"), encoding="utf-8") as table:
        for line in table:
            if not line.strip() or line.startswith("#"):
                continue
            folder, layer = line.split("\t")[:2]
            layers[folder] = int(layer)
    return layers


def layer_of(folder, layers):
    while True:
        if folder in layers:
            return folder, layers[folder]
        if "/" not in folder:
            return None, None
        folder = folder.rsplit("/", 1)[0]


def sources():
    for top, dirs, files in os.walk(ROOT):
        dirs[:] = sorted(d for d in dirs if d not in SKIP)
        for name in sorted(files):
            if name.endswith(SOURCE):
                yield os.path.relpath(os.path.join(top, name), ROOT).replace(os.sep, "/")


def resolve(path, target):
    for base in [os.path.dirname(path)] + SEARCH:
        candidate = os.path.normpath(os.path.join(base, target)).replace(os.sep, "/")
        if os.path.isfile(os.path.join(ROOT, candidate)):
            return candidate
    return None


def unit(path):
    return os.path.splitext(path)[0]


def find_cycle(graph):
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main():
    layers = read_table()
    errors = []
    graph = {}
    for path in sources():
        folder = os.path.dirname(path)
        named, layer = layer_of(folder, layers)
        if named is None:
            errors.append(f"{path}: the folder {folder or '.'} is not in cmake/layers.tsv")
            continue
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as source:
            text = source.read()
        for target in INCLUDE.findall(text):
            found = resolve(path, target)
            if found is None:
                errors.append(f'{path}: #include "{target}" names no file')
                continue
            to_named, to_layer = layer_of(os.path.dirname(found), layers)
            if to_named is None:
                continue  # reported for that file itself
            if to_layer > layer:
                errors.append(f"{path} (layer {layer}, {named}) includes {found} (layer {to_layer}, {to_named})")
            if unit(found) != unit(path):
                graph.setdefault(unit(path), set()).add(unit(found))
    cycle = find_cycle(graph)
    if cycle:
        errors.append("include cycle: " + " -> ".join(cycle))
    for error in errors:
        print(error)
    if errors:
        print(f"check-layers: {len(errors)} problem(s)")
        return 1
    print("check-layers: every include keeps to its layer, and no include cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
