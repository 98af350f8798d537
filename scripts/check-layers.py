#!/usr/bin/env python3
"""Holds the code to its layers.

    scripts/check-layers.py

Reads every C and C++ file of the tree (those git tracks, and new ones it does not ignore) and
fails, listing each offence, when
  - a file includes a file of a layer that its own layer may not use (an arrow that runs up, or
    sideways between layers that do not use each other), or a file that is not in the tree;
  - a file outside the OS layer and the form back-end includes an operating-system header:
    anything but the standard library's headers (and GoogleTest's, for the tests);
  - units include each other in a circle, however long: a unit is a header together with the
    files that implement it (its own source, the sources and inner headers a large unit is split
    into, and the implementations of os/ and forms/ for each target), so that two sources that
    include each other's headers form a circle too;
  - the library target of a layer does not link exactly the targets of the layers it may use.
"""

import os
import re
import subprocess
import sys

# The layers, lowest first: the folders each one holds, its library target, and the layers it
# may use (its arrows).
LAYERS = [
    ("rtl", "kvr_rtl", []),
    ("os", "kvr_os", ["rtl"]),
    ("forms", "kvr_forms", ["rtl", "os"]),
    ("palmlibs", "kvr_palmlibs", ["rtl", "os"]),
    ("palmdb", "kvr_palmdb", ["rtl", "os", "palmlibs"]),
    ("conduit", "kvr_conduit", ["rtl", "os", "palmlibs", "palmdb"]),
    ("news", "kvr_news", ["rtl", "os", "palmlibs", "palmdb", "conduit"]),
    ("library", "CondKavoraVuzoz", ["rtl", "os", "forms", "palmlibs", "palmdb", "conduit", "news"]),
]
LAYER_NAMES = [name for name, _, _ in LAYERS]
ARROWS = {name: set(uses) for name, _, uses in LAYERS}

# What sits beside and above the layers, and what each may include besides its own files.
ARROWS["desktop"] = set(LAYER_NAMES)
ARROWS["fuzz"] = set(LAYER_NAMES) | {"desktop"}
ARROWS["tests"] = set(LAYER_NAMES) | {"desktop"}
ARROWS["bench"] = set(LAYER_NAMES) | {"desktop", "tests"}

# Where operating-system headers may be included.
SYSTEM_FOLDERS = {"os", "forms"}

# Headers of the C library that the standard library takes over; the C++ headers have no
# extension.
C_HEADERS = {
    "assert.h", "ctype.h", "errno.h", "fenv.h", "float.h", "inttypes.h", "limits.h", "locale.h",
    "math.h", "setjmp.h", "signal.h", "stdarg.h", "stddef.h", "stdint.h", "stdio.h", "stdlib.h",
    "string.h", "time.h", "uchar.h", "wchar.h", "wctype.h",
}
TEST_FRAMEWORK = ("gtest/", "gmock/")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def tracked_files(root):
    out = subprocess.run(["git", "-C", root, "ls-files", "--cached", "--others",
                          "--exclude-standard", "*.h", "*.cpp", "*.c"],
                         check=True, capture_output=True, text=True).stdout
    return sorted({line for line in out.splitlines() if os.path.exists(os.path.join(root, line))})


def includes_of(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1) == "<", match.group(2)


def folder_of(path):
    return path.split("/", 1)[0]


def unit_of(path, headers):
    """The unit a file belongs to: that of the header in its own folder or a folder above it whose
    name begins the file's name (the nearest folder first, then the longest name; a header is
    not its own), or a unit of its own. So hskPalmDbCodec.cpp, os/win32/Files.cpp and
    os/FilesSystem.h belong to the units of hskPalmDb.h and os/Files.h."""
    stem = os.path.splitext(path)[0]
    folder, name = os.path.split(stem)
    while folder:
        best = None
        for header in headers.get(folder, ()):
            if folder + "/" + header == stem:
                continue
            if name.startswith(header) and (best is None or len(header) > len(best)):
                best = header
        if best is not None:
            return folder + "/" + best
        folder = os.path.dirname(folder)
    return stem


def circles(graph):
    """The strongly connected components of more than one unit (Tarjan's algorithm, without
    recursion)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for successor in successors:
                if successor not in index:
                    index[successor] = low[successor] = counter
                    counter += 1
                    stack.append(successor)
                    on_stack.add(successor)
                    work.append((successor, iter(sorted(graph.get(successor, ())))))
                    advanced = True
                    break
                if successor in on_stack:
                    low[node] = min(low[node], index[successor])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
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
    return found


def check_targets(root):
    """Each layer's targets link only layers it may use, and its main target exactly those."""
    problems = []
    declared = re.compile(r"\b(?:add_library|kvr_resources)\(\s*([A-Za-z0-9_]+)")
    linked = re.compile(r"target_link_libraries\(\s*([A-Za-z0-9_]+)([^)]*)\)", re.S)
    layer_of_target, links = {}, {}
    for name in LAYER_NAMES:
        text = open(os.path.join(root, name, "CMakeLists.txt"), encoding="utf-8").read()
        for target in declared.findall(text):
            layer_of_target[target] = name
        for target, arguments in linked.findall(text):
            words = re.findall(r"\$<LINK_LIBRARY:[A-Z_]+,([A-Za-z0-9_]+)>|([A-Za-z0-9_]+)",
                               arguments)
            links.setdefault(target, set()).update(a or b for a, b in words)
    for target, names in sorted(links.items()):
        layer = layer_of_target.get(target)
        if layer is None:
            continue
        used = {layer_of_target[n] for n in names if n in layer_of_target} - {layer}
        for other in sorted(used - ARROWS[layer]):
            problems.append("%s (layer %s) links a target of the layer %s" % (target, layer, other))
    for name, target, uses in LAYERS:
        used = {layer_of_target[n] for n in links.get(target, ()) if n in layer_of_target}
        if used - {name} != set(uses):
            problems.append("%s links the layers %s; its arrows are %s" %
                            (target, sorted(used - {name}) or "none", sorted(uses) or "none"))
    return problems


def main():
    root = subprocess.run(["git", "rev-parse", "--show-toplevel"], check=True,
                          capture_output=True, text=True,
                          cwd=os.path.dirname(os.path.abspath(__file__))).stdout.strip()
    files = tracked_files(root)
    present = set(files)
    headers = {}
    for path in files:
        if path.endswith(".h"):
            folder, name = os.path.split(path[:-2])
            headers.setdefault(folder, []).append(name)

    problems = []
    graph = {}
    how = {}  # (unit, unit) -> the first include that joins them
    for path in files:
        folder = folder_of(path)
        allowed = ARROWS.get(folder)
        unit = unit_of(path, headers)
        graph.setdefault(unit, set())
        for number, angled, name in includes_of(root, path):
            where = "%s:%d: #include %s" % (path, number, ("<%s>" if angled else '"%s"') % name)
            if angled:
                standard = "." not in name or name in C_HEADERS
                framework = folder == "tests" and name.startswith(TEST_FRAMEWORK)
                if folder not in SYSTEM_FOLDERS and not standard and not framework:
                    problems.append("%s: an operating-system header outside os/ and forms/" % where)
                continue
            if name not in present:
                problems.append("%s: no such file in the tree" % where)
                continue
            target = folder_of(name)
            if allowed is not None and target != folder and target not in allowed:
                problems.append("%s: the layer %s may not use %s" % (where, folder, target))
            other = unit_of(name, headers)
            if other != unit:
                graph[unit].add(other)
                how.setdefault((unit, other), where)

    for component in circles(graph):
        members = set(component)
        joins = sorted(w for (a, b), w in how.items() if a in members and b in members)
        problems.append("a circle between %s, made by:\n    %s" %
                        (", ".join(component), "\n    ".join(joins)))

    problems += check_targets(root)

    for problem in problems:
        print(problem)
    if problems:
        print("check-layers: %d problem(s); the layers are listed at the top of %s" %
              (len(problems), os.path.relpath(__file__, root)), file=sys.stderr)
        return 1
    print("check-layers: %d files, every include runs down the layers, no circle" % len(files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
