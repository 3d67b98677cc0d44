#!/usr/bin/env python3
"""Checks that the files of a library call one another in one order: no file calls a function,
or reads a variable, that a file it reaches through its own callees defines again upward.

The library's object files (one per source, as a build without unity batches makes them) are
read with nm: a file's undefined symbols that another file of the library defines are its
arrows. A cycle among the arrows (a strongly connected group of two files or more) is a
violation, printed with the arrows that close it and the symbols each carries.

Before the real objects, the check runs on a planted table of three files whose arrows close
one cycle and must find that cycle and nothing else: a checker that cannot fail proves nothing.

The objects must be one a source: unity batches, which hold many sources each, hide the order,
and are an error (the build compiles the sources once more, one object each, for this check
where it compiles the library in batches: tests/CMakeLists.txt).

Exit status 0 when the order holds, 1 with the cycles otherwise or when the objects cannot show
the order.
"""

import argparse
import subprocess
import sys
from collections import defaultdict
from pathlib import Path


def cycles(arrows):
    """The strongly connected groups of two files or more of ARROWS (file -> set of files)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]
    nodes = sorted(set(arrows) | {b for targets in arrows.values() for b in targets})

    def visit(v):
        # Iterative Tarjan: each frame is a node and the iterator over its arrows.
        work = [(v, iter(sorted(arrows.get(v, ()))))]
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        while work:
            node, it = work[-1]
            advanced = False
            for w in it:
                if w not in index:
                    index[w] = low[w] = counter[0]
                    counter[0] += 1
                    stack.append(w)
                    on_stack.add(w)
                    work.append((w, iter(sorted(arrows.get(w, ())))))
                    advanced = True
                    break
                if w in on_stack:
                    low[node] = min(low[node], index[w])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    w = stack.pop()
                    on_stack.discard(w)
                    group.append(w)
                    if w == node:
                        break
                if len(group) > 1:
                    found.append(sorted(group))

    for v in nodes:
        if v not in index:
            visit(v)
    return sorted(found)


def arrows_of(defined, undefined):
    """The arrows (and the symbols on each) from DEFINED (file -> symbols it defines) and
    UNDEFINED (file -> symbols it needs)."""
    owner = {}
    for f, symbols in defined.items():
        for s in symbols:
            owner.setdefault(s, f)
    arrows, carried = defaultdict(set), defaultdict(list)
    for f, symbols in undefined.items():
        for s in sorted(symbols):
            g = owner.get(s)
            if g is not None and g != f:
                arrows[f].add(g)
                carried[(f, g)].append(s)
    return arrows, carried


def report(groups, arrows, carried, out):
    for group in groups:
        members = set(group)
        print(f"files that call one another in a cycle: {', '.join(group)}", file=out)
        for f in group:
            for g in sorted(arrows[f] & members):
                print(f"  {f} -> {g}: {'; '.join(carried[(f, g)])}", file=out)


def planted_check():
    defined = {"low": {"low_fn"}, "mid": {"mid_fn", "shared"}, "high": {"high_fn"},
               "apart": {"apart_fn"}}
    undefined = {"mid": {"low_fn"}, "high": {"mid_fn"}, "low": {"shared"},
                 "apart": {"high_fn", "printf"}}
    arrows, _ = arrows_of(defined, undefined)
    return cycles(arrows) == [["low", "mid"]]


def symbols(nm, objects, flags):
    """Each object's symbols (its stem -> set), from one run of nm over OBJECTS: the global
    ones it defines with FLAGS ["--defined-only", "-g"], those it needs with ["-u"]."""
    out = subprocess.run([nm, "-C", "-A", *flags, *map(str, objects)], capture_output=True,
                         text=True, check=True).stdout
    defining = "--defined-only" in flags
    found = {o.name.split(".")[0]: set() for o in objects}
    for line in out.splitlines():
        path, _, rest = line.partition(":")
        parts = rest.split(None, 2) if defining else rest.split(None, 1)
        name = Path(path).name.split(".")[0]
        if defining and len(parts) == 3 and parts[1] in "TDBR":
            found[name].add(parts[2])
        elif not defining and len(parts) == 2 and parts[0] == "U":
            found[name].add(parts[1])
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objects", required=True, help="the library's object directory")
    parser.add_argument("--sources", required=True,
                        help="the library's source directory: objects of no source there are "
                             "a removed file's, left behind by an earlier build")
    parser.add_argument("--nm", default="nm")
    args = parser.parse_args()

    if not planted_check():
        print("the file-order check missed its planted cycle", file=sys.stderr)
        return 1
    # A unity build keeps its batches in a subdirectory (Unity/), beside any source it
    # compiles alone: the whole tree is read.
    objects = sorted(Path(args.objects).rglob("*.o"))
    if not any(o.name.startswith("unity_") for o in objects):
        objects = [o for o in objects if (Path(args.sources) / o.name[:-2]).is_file()]
    if not objects:
        print(f"no object files in {args.objects}", file=sys.stderr)
        return 1
    if any(o.name.startswith("unity_") for o in objects):
        print(f"{args.objects} holds unity batches: the order of the files is not seen; give the "
              "check objects of one source each", file=sys.stderr)
        return 1
    defined = symbols(args.nm, objects, ["--defined-only", "-g"])
    undefined = symbols(args.nm, objects, ["-u"])
    arrows, carried = arrows_of(defined, undefined)
    groups = cycles(arrows)
    report(groups, arrows, carried, sys.stdout)
    if not groups:
        print(f"{len(objects)} files of {Path(args.sources).name}: no two call one another in a "
              "cycle")
    return 1 if groups else 0


if __name__ == "__main__":
    sys.exit(main())
