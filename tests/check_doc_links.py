#!/usr/bin/env python3
"""Checks that every link of the README and of the pages under docs/ leads to a file.

A link is a Markdown link [text](target) outside code spans and indented code. A target
with a scheme (https:, mailto:) is not followed; an anchor (#part) is cut off; every other
target must name a file or a directory relative to the page it stands in.
Before the real tree the check runs on a planted page with one link that leads nowhere and
one that leads to a file, and must find the first and only the first: a checker that cannot
fail proves nothing.

Exit status 0 when every link resolves, 1 with one line per broken link otherwise.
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
        return len(found) == 1 and "docs/gone.md" in found[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", required=True, help="the source tree")
    args = parser.parse_args()
    if not self_test():
        print("doc links: the check did not find the planted broken link")
        return 1
    root = Path(args.root).resolve()
    found = broken(root, pages_of(root))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
