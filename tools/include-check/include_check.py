#!/usr/bin/env python3
"""Checks how the files of src/ include each other.

  include_check.py [SRC]    (SRC: the src folder, by default the one beside tools/)

Two rules: nothing includes a file of a folder above its own (the ground, base, below
archive, formats and raster; those and display and music below fx and scene; those
below app), and no files form a circle of includes, a header and its source counted
as one file. Prints every break of a rule, one a line, and "include graph: N files (...),
no circles, every include goes down or sideways" when there is none.
Exit status 0 when the rules hold, 1 when one breaks (or on bad arguments), 2 when
the folder cannot be read.
"""
import os
import re
import sys

# A folder may include its own files and those of every folder of a lower level.
LEVELS = {"base": 0, "archive": 1, "formats": 1, "raster": 1, "display": 1, "music": 1,
          "fx": 2, "scene": 2, "app": 3}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    return path.split("/")[0]


def unit_of(path):
    # foo.h and foo.cpp are one file of the program; a platform's own part (web/) is its folder's.
    return os.path.splitext(path)[0]


def read_graph(src):
    edges = {}
    for root, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(root, name)
            path = os.path.relpath(full, src).replace(os.sep, "/")
            with open(full, encoding="utf-8") as f:
                text = f.read()
            edges[path] = [inc for inc in INCLUDE.findall(text) if "/" in inc]
    return edges


def layer_breaks(edges):
    out = []
    for path, includes in sorted(edges.items()):
        mine = LEVELS.get(folder_of(path))
        for inc in includes:
            theirs = LEVELS.get(folder_of(inc))
            if mine is None or theirs is None:
                continue
            if theirs > mine:
                out.append(f"{path} includes {inc}, from a folder above its own")
    return out


def circles(edges):
    units = {}
    for path, includes in edges.items():
        targets = units.setdefault(unit_of(path), set())
        for inc in includes:
            if unit_of(inc) != unit_of(path):
                targets.add(unit_of(inc))
    # Tarjan's strongly connected components, without recursion.
    index, low, on_stack, stack, found, counter = {}, {}, set(), [], [], [0]
    for start in sorted(units):
        if start in index:
            continue
        work = [(start, iter(sorted(units.get(start, ()))))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter[0]
                    counter[0] += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(units.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return sorted(found), len(units)


def main(argv):
    if any(arg in ("--help", "-h") for arg in argv):
        print(__doc__.strip())
        return 0
    if len(argv) > 1:
        print("include_check.py: at most one argument, the src folder (see --help)", file=sys.stderr)
        return 1
    src = argv[0] if argv else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src")
    try:
        edges = read_graph(src)
    except OSError as error:
        print(f"include_check.py: cannot read {src}: {error}", file=sys.stderr)
        return 2
    if not edges:
        print(f"include_check.py: no .h or .cpp files under {src}", file=sys.stderr)
        return 2
    breaks = layer_breaks(edges)
    found, count = circles(edges)
    for line in breaks:
        print(line)
    for component in found:
        print("circle of files: " + " -> ".join(component))
    if breaks or found:
        return 1
    print(f"include graph: {count} files (a header and its source as one), no circles, every include goes down or sideways")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
