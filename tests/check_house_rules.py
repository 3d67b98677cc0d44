#!/usr/bin/env python3
"""Checks the sizes the house keeps to in the library's sources (src/).

  files      no source or header of src/ is longer than 800 lines;
  functions  no function is longer than 150 lines or of a cyclomatic complexity above 40, as
             pmccabe counts them (its first column, which counts a switch's cases one by one,
             and its second, which counts a switch once: the higher of the two).

A file or a function at its bound is split along a seam of its own topic, not trimmed back to
it. Before the real tree the check runs on planted files, each at or one past a bound, and must
report exactly the ones past it: a checker that cannot fail proves nothing.

pmccabe reads C++ with a parser of its own, which loses its place at a few constructs: a local
`enum class` (the function's complexity then reads 1), a conversion operator, and `noexcept`
on a function inside a namespace (the functions after it are not listed). It is given a copy of
each file with those spelt in forms it reads (`enum`, a plain function name, no `noexcept`),
and any complaint it still makes, or a count it cannot have made (a negative number of
statements), fails the check with the file and line: a function it cannot parse is not measured.

Without pmccabe (--pmccabe not given) only the files are checked: the check says so and ends
with status 77 (skipped) unless a file is past its bound.

Exit status 0 when everything holds, 1 with one line per violation otherwise, 77 when pmccabe
was not given and the files hold.
"""

import argparse
import re
import subprocess
import sys
import tempfile
from pathlib import Path

MAX_FILE_LINES = 800
MAX_FUNCTION_LINES = 150
MAX_COMPLEXITY = 40
SOURCE_SUFFIXES = (".cpp", ".hpp", ".h")
SKIPPED = 77

# The spellings pmccabe's parser loses its place at, and the forms it reads in their place (the
# same lines, so that what it reports points into the real file).
READABLE_FORMS = [
    (re.compile(r"\benum\s+(?:class|struct)\b"), "enum"),
    (re.compile(r"\bnoexcept\b(?:\s*\([^()]*\))?"), ""),
    (re.compile(r"\boperator\s+[A-Za-z_][\w:<>,*& ]*?\s*\(\s*\)"), "operator_conversion()"),
]
# A complaint of pmccabe: '"file", line N: what'.
COMPLAINT = re.compile(r'^"(?P<file>[^"]+)", line (?P<line>\d+): (?P<what>.*)$')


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


def readable_copy(root, paths, scratch):
    """Copies of PATHS (below ROOT) under SCRATCH in the forms pmccabe reads, line for line."""
    copies = []
    for path in paths:
        text = path.read_text(errors="replace")
        for pattern, form in READABLE_FORMS:
            text = pattern.sub(form, text)
        copy = scratch / path.relative_to(root)
        copy.parent.mkdir(parents=True, exist_ok=True)
        copy.write_text(text)
        copies.append(copy)
    return copies


def function_violations(root, paths, pmccabe):
    """One line per function past a bound, and per place pmccabe cannot parse. pmccabe prints,
    per function: the modified and the traditional complexity, the statements, the first line,
    the lines, then 'file(line): name'."""
    problems = []
    if not paths:
        return problems
    with tempfile.TemporaryDirectory() as scratch_name:
        scratch = Path(scratch_name)
        copies = readable_copy(root, paths, scratch)
        try:
            result = subprocess.run([pmccabe, *map(str, copies)], capture_output=True,
                                    text=True, check=False)
        except OSError as error:
            return [f"pmccabe cannot be run ({pmccabe}): {error}"]
    shown = str(scratch) + "/"
    for line in result.stderr.splitlines():
        complaint = COMPLAINT.match(line.strip())
        if complaint:
            place = complaint["file"].replace(shown, "")
            problems.append(f"{place}({complaint['line']}): pmccabe cannot parse it "
                            f"({complaint['what']}): its functions are not measured")
        elif line.strip():
            problems.append(f"pmccabe: {line.strip()}")
    if result.returncode != 0:
        problems.append(f"pmccabe failed with status {result.returncode}")
    seen = set()
    for line in result.stdout.splitlines():
        fields = line.split("\t")
        if len(fields) < 6:
            continue
        modified, traditional, statements, _, length = (int(field) for field in fields[:5])
        where = fields[5].replace(shown, "")
        if where in seen:
            continue  # pmccabe lists a function of a header once per including pass
        seen.add(where)
        complexity = max(modified, traditional)
        if statements < 0:
            problems.append(f"{where}: pmccabe cannot parse it ({statements} statements): "
                            "not measured")
        if length > MAX_FUNCTION_LINES:
            problems.append(f"{where}: {length} lines (at most {MAX_FUNCTION_LINES})")
        if complexity > MAX_COMPLEXITY:
            problems.append(f"{where}: complexity {complexity} (at most {MAX_COMPLEXITY})")
    return problems


def function_text(name, lines, branches, opening=()):
    """A function of LINES lines in all whose complexity is BRANCHES + 1, its body opening
    with the lines OPENING."""
    body = [*opening, *(f"  if (x == {k}) ++y;" for k in range(branches))]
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
            # pmccabe alone reads this one as complexity 1, and the next function not at all.
            "past_bound_local_enum.cpp": (
                function_text("pastWithEnum", 60, MAX_COMPLEXITY,
                              ["  enum class Next { Go, Stop };", "  Next n = Next::Go;"]) +
                function_text("afterEnum", 5, 0), f"complexity {MAX_COMPLEXITY + 1}"),
            "at_bound_conversion.hpp": (
                "struct Text {\n  operator std::span<char>() { return {}; }\n};\n" +
                function_text("afterConversion", 60, MAX_COMPLEXITY - 1), None),
            "unparsed.cpp": ("int unparsed(int x) {\n  if (x) {\n    return 1;\n  return 0;\n",
                             "pmccabe cannot parse it"),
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
    if problems:
        return 1
    if not args.pmccabe:
        print(f"{len(paths)} sources of src/: every one within its lines; functions NOT checked: "
              "pmccabe was not found (install it and configure again); skipped")
        return SKIPPED
    print(f"{len(paths)} sources of src/: every one within its bounds (its lines and its "
          "functions)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
