#!/usr/bin/env python3
"""Checks the sizes the house keeps to in the library's sources (src/).

  files      no source or header of src/ is longer than 800 lines;
  functions  no function is longer than 150 lines or of a cyclomatic complexity above 40, as
             pmccabe counts them (its first column, which counts a switch's cases one by one,
             and its second, which counts a switch once: the higher of the two).

A file or a function at its bound is split along a seam of its own topic, not trimmed back to
it. Before the real tree the check runs on planted files, each at or one past a bound, and must
report exactly the ones past it: a checker that cannot fail proves nothing. Without pmccabe
(--pmccabe not given) only the files are checked, and the check says so.

Exit status 0 when everything holds, 1 with one line per violation otherwise.
"""

import argparse
import subprocess
import sys
import tempfile
from pathlib import Path

MAX_FILE_LINES = 800
MAX_FUNCTION_LINES = 150
MAX_COMPLEXITY = 40
SOURCE_SUFFIXES = (".cpp", ".hpp", ".h")


def sources(root):
    base = root / "src"
    return sorted(path for path in base.rglob("*") if path.suffix in SOURCE_SUFFIXES)


def file_violations(root, paths):
    problems = []
    for path in paths:
        lines = len(path.read_text(errors="replace").splitlines())
        if lines > MAX_FILE_LINES:
            problems.append(f"{path.relative_to(root)}: {lines} lines (at most {MAX_FILE_LINES})")
    return problems


def function_violations(root, paths, pmccabe):
    """One line per function past a bound. pmccabe prints, per function: the modified and the
    traditional complexity, the statements, the first line, the lines, then
    'file(line): name'."""
    problems = []
    if not paths:
        return problems
    result = subprocess.run([pmccabe, *map(str, paths)], capture_output=True, text=True,
                            check=False)
    if result.returncode != 0 and not result.stdout:
        return [f"pmccabe failed: {result.stderr.strip()}"]
    seen = set()
    for line in result.stdout.splitlines():
        fields = line.split("\t")
        if len(fields) < 6:
            continue
        modified, traditional, _, _, length = (int(field) for field in fields[:5])
        where = fields[5]
        if where in seen:
            continue  # pmccabe lists a function of a header once per including pass
        seen.add(where)
        complexity = max(modified, traditional)
        place = where.replace(str(root) + "/", "")
        if length > MAX_FUNCTION_LINES:
            problems.append(f"{place}: {length} lines (at most {MAX_FUNCTION_LINES})")
        if complexity > MAX_COMPLEXITY:
            problems.append(f"{place}: complexity {complexity} (at most {MAX_COMPLEXITY})")
    return problems


def function_text(name, lines, branches):
    """A function of LINES lines in all whose complexity is BRANCHES + 1."""
    body = [f"  if (x == {k}) ++y;" for k in range(branches)]
    body += ["  ++y;"] * (lines - 4 - len(body))
    return "\n".join([f"int {name}(int x) {{", "  int y = 0;", *body, "  return y;", "}"]) + "\n"


def planted_sizes_are_found(pmccabe):
    """Each plant at a bound passes and each one past it is reported, with nothing else."""
    plants = {
        "at_file_bound.cpp": ("\n" * MAX_FILE_LINES, None),
        "past_file_bound.cpp": ("\n" * (MAX_FILE_LINES + 1), f"{MAX_FILE_LINES + 1} lines"),
    }
    if pmccabe:
        plants.update({
            "at_length_bound.cpp": (function_text("atLength", MAX_FUNCTION_LINES, 1), None),
            "past_length_bound.cpp": (function_text("pastLength", MAX_FUNCTION_LINES + 1, 1),
                                      f"{MAX_FUNCTION_LINES + 1} lines"),
            "at_complexity_bound.cpp": (function_text("atBranches", 60, MAX_COMPLEXITY - 1),
                                        None),
            "past_complexity_bound.cpp": (function_text("pastBranches", 60, MAX_COMPLEXITY),
                                          f"complexity {MAX_COMPLEXITY + 1}"),
        })
    with tempfile.TemporaryDirectory() as scratch:
        root = Path(scratch)
        (root / "src" / "layer").mkdir(parents=True)
        for name, (text, _) in plants.items():
            (root / "src" / "layer" / name).write_text(text)
        paths = sources(root)
        found = file_violations(root, paths)
        if pmccabe:
            found += function_violations(root, paths, pmccabe)
    expected = [(name, shown) for name, (_, shown) in plants.items() if shown]
    missed = [(name, shown) for name, shown in expected
              if not any(name in line and shown in line for line in found)]
    for name, shown in missed:
        print(f"the size check missed '{shown}' planted in {name}")
    if len(found) != len(expected):
        print("the size check found, in the planted files:", *found, sep="\n  ")
    return not missed and len(found) == len(expected)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, type=Path, help="the source tree")
    parser.add_argument("--pmccabe", help="the pmccabe program; without it no function check")
    args = parser.parse_args()

    if not planted_sizes_are_found(args.pmccabe):
        return 1
    root = args.root.resolve()
    paths = sources(root)
    problems = file_violations(root, paths)
    if args.pmccabe:
        problems += function_violations(root, paths, args.pmccabe)
    for problem in problems:
        print(problem)
    if not problems:
        checked = "its lines and its functions" if args.pmccabe else \
            "its lines; functions not checked, pmccabe not found"
        print(f"{len(paths)} sources of src/: every one within its bounds ({checked})")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
