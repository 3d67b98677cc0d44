#!/usr/bin/env python3
"""Checks that every dependency of the library points downward in the order of src/layers.txt.

Four checks:
  includes  a file under src/<layer>/ or tests/<layer>/ includes no header of a layer listed
            after its own (quoted or angle-bracket includes; a quoted one is resolved first
            beside the including file, "../" steps included, then against src/ and tests/,
            which are both on the include path, "../" steps followed there too); a file of a layer's library
            includes no header of src/ that lies outside every layer (the library's start,
            the exported calls: they sit above every layer). The fixture builder
            (tests/fixtures/) belongs to no layer: the tests of every layer use it, so it may
            include headers of any layer of the library, of the tests' support
            (tests/support/) and of its own folder, and nothing of a layer's tests;
  judge     the tests' independent judge of flash answers and their reference formulas
            (JUDGE_FILES under tests/support/) include nothing of src/, and the judge's
            library links no library of the library's layers: a judge built on the code it
            judges would agree with it by construction;
  libraries a layer's library links only libraries of layers before it;
  tests     a test executable under tests/<layer>/ links, directly or through the libraries
            it links, no library of a layer after its own.
The link lines come from the file CMake writes at generation (--links). Before the real
tree, the include check is run on planted files, each with one include that breaks a rule,
and must find every one of them and nothing else: a checker that cannot fail proves nothing.

Exit status 0 when everything holds, 1 with one line per violation otherwise.
"""

import argparse
import os
import re
import sys
import tempfile
from pathlib import Path

# A quoted or an angle-bracket include: the bracket and the path.
INCLUDE = re.compile(r'^\s*#\s*include\s*(["<])([^">]+)[">]')
CLOSING = {'"': '"', "<": ">"}
# The folders of tests/ that belong to no layer and that the fixture builder may include.
FIXTURE_MAY_INCLUDE = ("fixtures", "support")


def read_layers(path):
    layers = []
    for line in Path(path).read_text().splitlines():
        line = line.strip()
        if line and not line.startswith("#"):
            layers.append(line)
    return layers


def layer_of(relative, layers):
    """The layer whose folder holds RELATIVE (a path under src/ or tests/), or None."""
    found = None
    for layer in layers:
        if relative == layer or relative.startswith(layer + "/"):
            # The deepest folder wins (thermo/pure before a layer named thermo).
            if found is None or len(layer) > len(found):
                found = layer
    return found


def include_lines(path):
    """(line number, bracket, included path) of every include of PATH."""
    for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
        match = INCLUDE.match(line)
        if match:
            yield number, match.group(1), match.group(2)


def resolved_include(root, path, bracket, included):
    """INCLUDED as a path relative to src/ or tests/ ("src" or "tests", the rest), the way the
    compiler finds it: a quoted include beside the including file first ("../" steps
    followed), then src/ and tests/. An include found in neither tree (a system header) is
    (None, INCLUDED)."""
    candidates = []
    if bracket == '"':
        candidates.append(Path(os.path.normpath(path.parent / included)))
    # The compiler follows "../" steps inside a path found on the include path as well: a
    # path that climbs out of one layer's folder into another's is judged by where it lands.
    candidates += [Path(os.path.normpath(root / "src" / included)),
                   Path(os.path.normpath(root / "tests" / included))]
    for candidate in candidates:
        if candidate.is_file():
            for top in ("src", "tests"):
                try:
                    return top, candidate.relative_to(root / top).as_posix()
                except ValueError:
                    pass
    if bracket == '"' and included.startswith("."):
        # A relative include of a file not (yet) there: judged by where it points.
        beside = Path(os.path.normpath(path.parent / included))
        for top in ("src", "tests"):
            try:
                return top, beside.relative_to(root / top).as_posix()
            except ValueError:
                pass
    return None, included


def layer_include_problems(root, path, own, layers, rank):
    """The includes of PATH (of layer OWN) that point upward."""
    problems = []
    in_library = path.relative_to(root).parts[0] == "src"
    for number, bracket, included in include_lines(path):
        _, resolved = resolved_include(root, path, bracket, included)
        target = layer_of(resolved, layers)
        where = (f"{path.relative_to(root)}:{number}: layer {own} includes "
                 f"{bracket}{included}{CLOSING[bracket]}")
        if target is not None and rank[target] > rank[own]:
            problems.append(f"{where} of the higher layer {target}")
        elif (target is None and in_library and bracket == '"'
              and not (path.parent / included).is_file()
              and (root / "src" / included).is_file()):
            problems.append(f"{where}, which lies above every layer")
    return problems


def fixture_include_problems(root, path, layers):
    """The includes of the fixture builder's file PATH that reach a layer's tests or
    nothing the fixtures may include."""
    problems = []
    for number, bracket, included in include_lines(path):
        first = included.split("/")[0]
        if bracket == "<" and first not in FIXTURE_MAY_INCLUDE and \
                layer_of(included, layers) is None:
            continue  # a header of the system or of a dependency
        if bracket == '"' and (path.parent / included).is_file():
            continue
        if (root / "src" / included).is_file() and layer_of(included, layers) is not None:
            continue
        if first in FIXTURE_MAY_INCLUDE and (root / "tests" / included).is_file():
            continue
        problems.append(
            f"{path.relative_to(root)}:{number}: the fixtures include "
            f"{bracket}{included}{CLOSING[bracket]}, "
            "which is neither a header of a layer of the library nor of the fixtures or the "
            "tests' support")
    return problems


# The tests' independent judge of flash answers and the reference formulas of the tests, under
# tests/support/: they include nothing of the library they judge.
JUDGE_FILES = ("peng_robinson_reference.hpp", "peng_robinson_reference.cpp", "phase_judge.hpp",
               "phase_judge.cpp", "reference_formulas.hpp")
JUDGE_LIBRARY = "vk_phase_judge"


def judge_include_problems(root, path):
    """The includes of the judge's file PATH that reach src/ (or the fixture builder, which
    writes the library's files through the library's own layers)."""
    problems = []
    for number, bracket, included in include_lines(path):
        top, resolved = resolved_include(root, path, bracket, included)
        if top == "src" or (top == "tests" and not resolved.startswith("support/")):
            problems.append(
                f"{path.relative_to(root)}:{number}: the judge includes "
                f"{bracket}{included}{CLOSING[bracket]}, which is not the judge's own")
    return problems


def include_violations(root, layers, tops=("src", "tests")):
    rank = {layer: k for k, layer in enumerate(layers)}
    problems = []
    for top in tops:
        base = root / top
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix not in (".cpp", ".hpp", ".h"):
                continue
            relative = path.relative_to(base).as_posix()
            if top == "tests" and relative.startswith("support/") and path.name in JUDGE_FILES:
                problems += judge_include_problems(root, path)
                continue
            if top == "tests" and relative.startswith("fixtures/"):
                problems += fixture_include_problems(root, path, layers)
                continue
            own = layer_of(relative, layers)
            if own is not None:
                problems += layer_include_problems(root, path, own, layers, rank)
    return problems


def library_name(layer):
    return "vk_" + layer.replace("/", "_")


def read_links(path):
    """target -> (source folder, [linked items]) from the lines CMake wrote."""
    links = {}
    for line in Path(path).read_text().splitlines():
        if not line.strip():
            continue
        target, folder, items = (line.split("\t") + ["", ""])[:3]
        links[target] = (folder, [item for item in items.split(";") if item])
    return links


def link_violations(links, layers, source_root):
    rank = {library_name(layer): k for k, layer in enumerate(layers)}
    problems = []

    def closure(target, seen):
        for item in links.get(target, ("", []))[1]:
            if item not in seen:
                seen.add(item)
                closure(item, seen)
        return seen

    for target, (folder, items) in sorted(links.items()):
        if target == JUDGE_LIBRARY:
            for item in sorted(closure(target, set())):
                if item in rank:
                    problems.append(f"the judge's library {target} links {item}")
            continue
        if target in rank:
            for item in items:
                if item in rank and rank[item] >= rank[target]:
                    problems.append(f"library {target} links {item} of its own or a higher layer")
            continue
        relative = Path(folder).resolve().relative_to(source_root.resolve()).as_posix()
        if not relative.startswith("tests/"):
            continue
        own = layer_of(relative[len("tests/"):], layers)
        if own is None:
            continue
        for item in sorted(closure(target, set())):
            if item in rank and rank[item] > rank[library_name(own)]:
                problems.append(f"test {target} of layer {own} links {item}")
    return problems


# The planted files of the include check: path, content, and the part of the one line the
# check must report for it ("" when the file breaks no rule). LOW and HIGH are the second
# and the last layer.
PLANTS = (
    ("src/{low}/quoted.cpp", '#include "{low}/fine.hpp"\n#include "{high}/upward.hpp"\n',
     '"{high}/upward.hpp'),
    ("src/{low}/angle.cpp", "#include <vector>\n#include <{high}/upward.hpp>\n",
     "<{high}/upward.hpp"),
    ("tests/{low}/angle_test.cpp", "#include <gtest/gtest.h>\n#include <{high}/upward.hpp>\n",
     "<{high}/upward.hpp"),
    ("src/{low}/start.cpp", '#include "library_start.hpp"\n', '"library_start.hpp'),
    ("tests/fixtures/test_header.cpp",
     '#include "fixtures/fine.hpp"\n#include "{high}/{high_leaf}_test_support.hpp"\n',
     '"{high}/{high_leaf}_test_support.hpp'),
    ("tests/fixtures/beside.cpp", '#include "beside_support.hpp"\n', '"beside_support.hpp'),
    ("src/{low}/relative.cpp", '#include "../{high}/upward.hpp"\n', '"../{high}/upward.hpp'),
    ("src/{low}/climbing.cpp", '#include "{low}/../{high}/upward.hpp"\n',
     '"{low}/../{high}/upward.hpp'),
    ("tests/{low}/relative_test.cpp", '#include "../../src/{high}/upward.hpp"\n',
     '"../../src/{high}/upward.hpp'),
    ("tests/support/phase_judge.cpp", '#include <cmath>\n#include "support/phase_judge.hpp"\n'
     '#include "{low}/fine.hpp"\n', '"{low}/fine.hpp'),
    ("tests/support/peng_robinson_reference.cpp", '#include "../../src/{low}/fine.hpp"\n',
     '"../../src/{low}/fine.hpp'),
    ("tests/fixtures/library.cpp",
     '#include <array>\n#include "{high}/upward.hpp"\n#include "support/test_support.hpp"\n'
     '#include "fine.hpp"\n', ""),
)
# The headers the plants include, so that every include of a plant resolves as it would in
# a real tree.
PLANTED_HEADERS = ("src/{low}/fine.hpp", "src/{high}/upward.hpp", "src/library_start.hpp",
                   "tests/{high}/{high_leaf}_test_support.hpp", "tests/{low}/beside_support.hpp",
                   "tests/support/test_support.hpp", "tests/fixtures/fine.hpp",
                   "tests/support/phase_judge.hpp")


def planted_includes_are_found(layers):
    """The include check finds the one faulty include of each planted file, and nothing in a
    planted file that breaks no rule."""
    names = {"low": layers[1], "high": layers[-1], "high_leaf": layers[-1].split("/")[-1]}
    with tempfile.TemporaryDirectory() as scratch:
        root = Path(scratch)
        for header in PLANTED_HEADERS:
            path = root / header.format(**names)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text("#pragma once\n")
        for planted, content, _ in PLANTS:
            path = root / planted.format(**names)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(content.format(**names))
        found = include_violations(root, layers)
        expected = [(planted.format(**names), shown.format(**names))
                    for planted, _, shown in PLANTS if shown]
        missed = [(planted, shown) for planted, shown in expected
                  if not any(line.startswith(planted + ":") and shown in line for line in found)]
        for planted, shown in missed:
            print(f"the include check missed {shown} planted in {planted}")
        if len(found) != len(expected):
            print("the include check found, in the planted files:", *found, sep="\n  ")
        return not missed and len(found) == len(expected)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, type=Path, help="the source tree")
    parser.add_argument("--links", type=Path, help="the link lines CMake wrote")
    args = parser.parse_args()

    layers = read_layers(args.root / "src" / "layers.txt")
    if not planted_includes_are_found(layers):
        return 1
    problems = include_violations(args.root, layers)
    if args.links is not None:
        problems += link_violations(read_links(args.links), layers, args.root)
    for problem in problems:
        print(problem)
    if not problems:
        print(f"{len(layers)} layers: every include and every link points downward")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
