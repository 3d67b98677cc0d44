#!/usr/bin/env python3
"""Runs the Python example host against the built library and compares it with the C++ one.

Both examples build the example problem in a fresh directory of their own and read it through
libvendrakol.so; they must print the same lines on standard output, the directory aside: a
Python host that passes a wrong argument type, reads a buffer at the wrong width or drops a
request shows here. The Python example is run twice, so
that its second run reopens the problem it wrote.

    check_examples.py --library LIBRARY --example ACCESS_HOST --python-example ACCESS_HOST_PY

Exit status 0 when the outputs agree, 1 with the differing lines otherwise.
"""

import argparse
import difflib
import subprocess
import sys
import tempfile
from pathlib import Path


def output(command, directory):
    """The lines COMMAND prints on standard output, with DIRECTORY written as DIR."""
    result = subprocess.run([str(c) for c in command], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"{' '.join(map(str, command))} failed ({result.returncode}):\n"
                 f"{result.stdout}{result.stderr}")
    return [line.replace(str(directory), "DIR") for line in result.stdout.splitlines()]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--library", required=True)
    parser.add_argument("--example", required=True)
    parser.add_argument("--python-example", required=True)
    args = parser.parse_args()
    # Each in a directory with a blank in its name, as a host's "My Plants" is.
    with tempfile.TemporaryDirectory(prefix="vendrakol-examples-") as work:
        cpp_dir, python_dir = Path(work) / "C++ host", Path(work) / "Python host"
        expected = output([args.example, cpp_dir], cpp_dir)
        python = [sys.executable, args.python_example, "--library", args.library, "--writer",
                  args.example, python_dir]
        runs = {"first run": output(python, python_dir), "second run": output(python, python_dir)}
    failed = False
    for name, lines in runs.items():
        if lines != expected:
            failed = True
            print(f"the Python example's {name} differs from the C++ example:")
            print("\n".join(difflib.unified_diff(expected, lines, "C++", "Python", lineterm="")))
    if not expected or not any(line.startswith("PACLOS") for line in expected):
        failed = True
        print("the C++ example did not reach its close:\n" + "\n".join(expected))
    # A directory the examples cannot create (one below a regular file): each says why and
    # exits with status 1 (the C++ one ended in an uncaught exception, exit status 134; the
    # Python one printed a traceback after the reason).
    with tempfile.TemporaryDirectory(prefix="vendrakol-examples-") as work:
        blocker = Path(work) / "a-file"
        blocker.write_text("")
        result = subprocess.run([args.example, str(blocker / "problem")], capture_output=True,
                                text=True)
        if result.returncode != 1 or "cannot use the directory" not in result.stderr:
            failed = True
            print(f"the C++ example on a directory it cannot create exited {result.returncode}:"
                  f"\n{result.stdout}{result.stderr}")
        # The Python example says the same in one line, without a traceback.
        result = subprocess.run([sys.executable, args.python_example, "--library", args.library,
                                 "--writer", args.example, str(blocker / "problem")],
                                capture_output=True, text=True)
        said = result.stderr.splitlines()
        if (result.returncode != 1 or len(said) != 1
                or not said[0].startswith("cannot use the directory")):
            failed = True
            print(f"the Python example on a directory it cannot create exited "
                  f"{result.returncode}:\n{result.stdout}{result.stderr}")
    print("examples check: " + ("failed" if failed else f"{len(expected)} lines agree"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
