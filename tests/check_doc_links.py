#!/usr/bin/env python3
"""Checks that every link of the README and of the pages under docs/ leads to a file.

A link is a Markdown link [text](target) outside code spans and indented code. A target
with a scheme (https:, mailto:) is not followed; an anchor (#part) is cut off; every other
target must name a file or a directory relative to the page it stands in.
Before the real tree the check runs on a planted page with one link that leads nowhere and
one that leads to a file, and must find the first and only the first: a checker that cannot
fail proves nothing.

The README is also held to what a newcomer needs first: at most 400 lines, with the two
commands (the example host's build and run, and the build and run of all tests) as indented
command lines within its first 40 lines.

Exit status 0 when every link resolves and the README keeps its shape, 1 with one line per
finding otherwise.
"""

import argparse
import re
import sys
import tempfile
from pathlib import Path

LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
CODE_SPAN = re.compile(r"`[^`]*`")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


def links(page):
    """The link targets of PAGE, each with its line number."""
    fenced = False
    for number, line in enumerate(page.read_text(encoding="utf-8").splitlines(), 1):
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        if fenced or line.startswith("    "):
            continue
        for match in LINK.finditer(CODE_SPAN.sub("", line)):
            yield number, match.group(1)


def broken(root, pages):
    """One line for each link of PAGES (relative to ROOT) that names nothing."""
    found = []
    for page in pages:
        for number, target in links(page):
            if SCHEME.match(target):
                continue
            path = target.split("#", 1)[0]
            if path and not (page.parent / path).exists():
                found.append(f"{page.relative_to(root)}:{number}: {target} leads to no file")
    return found


README_LINES = 400
COMMANDS_WITHIN = 40
COMMANDS = (
    ("the example host's command", ("cmake -S . -B build", "--target access_host",
                                    "./build/examples/access_host")),
    ("the test command", ("cmake -S . -B build", "ctest --test-dir build")),
)


def readme_shape(readme):
    """What keeps README from its shape: its length, and each command missing from its head."""
    lines = readme.read_text(encoding="utf-8").splitlines()
    found = []
    if len(lines) > README_LINES:
        found.append(f"README.md: {len(lines)} lines, more than {README_LINES}")
    head = [line.strip() for line in lines[:COMMANDS_WITHIN] if line.startswith("    ")]
    for name, parts in COMMANDS:
        if not any(all(part in line for part in parts) for line in head):
            found.append(f"README.md: {name} is not among its first {COMMANDS_WITHIN} lines")
    return found


def pages_of(root):
    return [root / "README.md", *sorted((root / "docs").glob("*.md"))]


def self_test():
    with tempfile.TemporaryDirectory() as planted:
        root = Path(planted)
        (root / "docs").mkdir()
        (root / "docs" / "here.md").write_text("# Here\n", encoding="utf-8")
        (root / "README.md").write_text(
            "[here](docs/here.md#top) and [gone](docs/gone.md), `[code](not/a/link)`\n"
            "\n    [indented](not/a/link/either)\n", encoding="utf-8")
        found = broken(root, pages_of(root))
        links_found = len(found) == 1 and "docs/gone.md" in found[0]
        # A README too long, with only the test command, and that one too far down.
        (root / "README.md").write_text(
            "# Long\n" + "text\n" * 45 + "    cmake -S . -B build && ctest --test-dir build\n"
            + "text\n" * 360, encoding="utf-8")
        shape = readme_shape(root / "README.md")
        return links_found and len(shape) == 3


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", required=True, help="the source tree")
    args = parser.parse_args()
    if not self_test():
        print("doc links: the check did not find the planted broken link and README faults")
        return 1
    root = Path(args.root).resolve()
    found = broken(root, pages_of(root)) + readme_shape(root / "README.md")
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
