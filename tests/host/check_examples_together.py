#!/usr/bin/env python3
"""Starts two example hosts at once on one fresh directory, several times over.

Each round makes a new directory and starts two hosts on it together (two C++ example hosts,
or the C++ and the Python one, in turn), so that both find no problem there and race to
build it and open it. Every run must end with status 0 and print the same lines on standard
output, the directory aside, as every other run: a host that meets the other's half-written
problem (an open that ends the process, a writer that finds its entities already there)
shows here.

    check_examples_together.py --library LIBRARY --example ACCESS_HOST
                               --python-example ACCESS_HOST_PY [--rounds N]

Exit status 0 when every run agrees, 1 with what differed otherwise.
"""

import argparse
import difflib
import subprocess
import sys
import tempfile
from pathlib import Path


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--library", required=True)
    parser.add_argument("--example", required=True)
    parser.add_argument("--python-example", required=True)
    parser.add_argument("--rounds", type=int, default=10)
    args = parser.parse_args()
    cpp = ("C++ host", [args.example])
    python = ("Python host", [sys.executable, args.python_example, "--library", args.library,
                              "--writer", args.example])
    expected = None
    failures = []
    with tempfile.TemporaryDirectory(prefix="vendrakol-together-") as work:
        for round_number in range(args.rounds):
            directory = Path(work) / f"round{round_number}"
            pair = [cpp, cpp] if round_number % 2 == 0 else [cpp, python]
            runs = [subprocess.Popen([*command, str(directory)], stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True) for _, command in pair]
            for (label, _), run in zip(pair, runs):
                out, err = run.communicate()
                name = f"round {round_number}, {label}"
                lines = out.replace(str(directory), "DIR").splitlines()
                if run.returncode != 0:
                    failures.append(f"{name} ended with status {run.returncode}:\n{out}{err}")
                    continue
                if expected is None:
                    expected = lines
                elif lines != expected:
                    failures.append(f"{name} printed other lines:\n" + "\n".join(
                        difflib.unified_diff(expected, lines, "first run", name, lineterm="")))
    if expected is not None and not any(line.startswith("PACLOS") for line in expected):
        failures.append("the first run did not reach its close:\n" + "\n".join(expected))
    for failure in failures:
        print(failure)
    print("examples together: " + (f"{len(failures)} failed" if failures
                                   else f"{2 * args.rounds} runs agree"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
