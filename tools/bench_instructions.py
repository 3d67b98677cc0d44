#!/usr/bin/env python3
"""Instructions per iteration of benchmark rows, counted by callgrind: a measure the machine's
load does not move.

Each program runs under `valgrind --tool=callgrind` twice, every row at a fixed number of
iterations (the module libvendrakol_bench_fixed_iterations.so of the build, preloaded, fixes
it for any program of any commit), with the counters zeroed where a row's timed loop starts
and dumped where it ends: one dump per row, holding that row's loop alone (the problem
builds, the opens and the rows' set-ups fall outside). A row's figure is the difference of
its two loops over the difference of the counts, so that the first, cold iteration drops out;
the default counts, 1 and 65, differ by 64, the cycle of the benchmarks' cold compositions.

With --base, the same rows of a second build (another commit's tree) are counted beside them,
one valgrind process at a time, and printed side by side with the ratio; rows present in one
build only are listed without a comparison and not run.

    tools/bench_instructions.py [BUILD] [--base BASE_BUILD] [--program NAME[=FILTER]]...
                                [--counts N1,N2] [--keep DIR]

BUILD defaults to build. Without --program the programs of the flash routes are counted
(vendrakol_bench filtered to its ln-phi rows). --keep DIR keeps each row's callgrind dump
(DIR/<build label>/<program>/<row>.<count>.out) for callgrind_annotate. The programs and the
module are not built here: build them first (targets vendrakol_*_bench and
vendrakol_bench_fixed_iterations; the module of BUILD serves both builds).
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

FLASH_PROGRAMS = [
    ("vendrakol_flash_bench", ""),
    ("vendrakol_three_phase_bench", ""),
    ("vendrakol_host_flash_bench", ""),
    ("vendrakol_plain_flash_bench", ""),
    ("vendrakol_free_water_bench", ""),
    ("vendrakol_stability_bench", ""),
    ("vendrakol_kvalue_bench", ""),
    ("vendrakol_bench", "FVCALC|PlainPengRobinson"),
]
MODULE = "libvendrakol_bench_fixed_iterations.so"
LOOP_START = "benchmark::State::StartKeepRunning()"
LOOP_END = "benchmark::State::FinishKeepRunning()"
REGEX_SPECIALS = re.compile(r"([.^$|()\[\]{}*+?\\])")


def list_rows(program, row_filter):
    """The rows PROGRAM runs under ROW_FILTER, in their running order."""
    args = [program, "--benchmark_list_tests=true"]
    if row_filter:
        args.append("--benchmark_filter=" + row_filter)
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    return [line.strip() for line in out.splitlines() if line.strip()]


def exact_filter(rows):
    """A harness filter that selects exactly ROWS (named with their fixed count once it is set)."""
    names = "|".join(REGEX_SPECIALS.sub(r"\\\1", r) for r in rows)
    return "^(" + names + ")(/iterations:[0-9]+)?$"


def loop_counts(program, rows, count, module, keep_dir):
    """{row: instructions of its timed loop} for ROWS of PROGRAM at COUNT iterations each."""
    with tempfile.TemporaryDirectory(prefix="bench_instructions.") as tmp:
        out_file = os.path.join(tmp, "callgrind.out")
        report = os.path.join(tmp, "rows.json")
        env = dict(os.environ, VK_BENCH_ITERATIONS=str(count), LD_PRELOAD=module)
        subprocess.run(
            ["valgrind", "--tool=callgrind", "--compress-strings=no", "--callgrind-out-file=" + out_file,
             "--zero-before=" + LOOP_START, "--dump-before=" + LOOP_END, program,
             "--benchmark_filter=" + exact_filter(rows), "--benchmark_repetitions=1",
             "--benchmark_out=" + report, "--benchmark_out_format=json"],
            check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(report) as f:
            runs = json.load(f)["benchmarks"]
        ran = [re.sub(r"/iterations:\d+$", "", r["name"]) for r in runs]
        if ran != rows or any(r["iterations"] != count for r in runs):
            sys.exit(f"{program}: the rows run ({ran}) are not the rows asked for ({rows}) "
                     f"at {count} iterations each")
        dumps = []
        for n in range(1, len(rows) + 1):
            path = f"{out_file}.{n}"
            with open(path) as f:
                text = f.read()
            if "Trigger: --dump-before=" + LOOP_END not in text:
                sys.exit(f"{program}: dump {n} is not the end of a row's loop")
            dumps.append(int(re.search(r"^summary: (\d+)$", text, re.M).group(1)))
            if keep_dir:
                name = re.sub(r"[^A-Za-z0-9_.+-]", "_", rows[n - 1])
                os.makedirs(keep_dir, exist_ok=True)
                shutil.copy(path, os.path.join(keep_dir, f"{name}.{count}.out"))
        if os.path.exists(f"{out_file}.{len(rows) + 1}"):
            sys.exit(f"{program}: more loops ran than rows")
        return dict(zip(rows, dumps))


def per_iteration(program, rows, counts, module, keep_dir):
    """{row: instructions per iteration} from the loops at the two COUNTS."""
    low, high = (loop_counts(program, rows, c, module, keep_dir) for c in counts)
    return {r: (high[r] - low[r]) / (counts[1] - counts[0]) for r in rows}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--base", help="a second build, counted beside BUILD")
    parser.add_argument("--program", action="append", metavar="NAME[=FILTER]")
    parser.add_argument("--counts", default="1,65", help="the two iteration counts")
    parser.add_argument("--keep", metavar="DIR", help="keep each row's callgrind dump")
    opts = parser.parse_args()
    counts = [int(c) for c in opts.counts.split(",")]
    if len(counts) != 2 or not 0 < counts[0] < counts[1]:
        sys.exit("--counts wants two increasing positive counts")
    module = os.path.abspath(os.path.join(opts.build, "bench", MODULE))
    if not os.path.exists(module):
        sys.exit(f"{module} is missing: build the target vendrakol_bench_fixed_iterations")
    programs = ([tuple((p.split("=", 1) + [""])[:2]) for p in opts.program]
                if opts.program else FLASH_PROGRAMS)
    builds = [("now", opts.build)] + ([("base", opts.base)] if opts.base else [])

    if opts.base:
        print("| program | row | base | now | now / base |")
        print("|---|---|---:|---:|---:|")
    else:
        print("| program | row | instructions per iteration |")
        print("|---|---|---:|")
    for name, row_filter in programs:
        paths = {label: os.path.join(b, "bench", name) for label, b in builds}
        rows = {label: list_rows(p, row_filter) for label, p in paths.items()}
        common = [r for r in rows["now"] if all(r in rs for rs in rows.values())]
        figures = {}
        for label, path in paths.items():
            keep = os.path.join(opts.keep, label, name) if opts.keep else None
            figures[label] = per_iteration(path, common, counts, module, keep) if common else {}
        for r in rows["now"]:
            now = figures["now"].get(r)
            if not opts.base:
                print(f"| {name} | `{r}` | {now:,.0f} |")
            elif r in common:
                base = figures["base"][r]
                print(f"| {name} | `{r}` | {base:,.0f} | {now:,.0f} | {now / base:.3f} |")
            else:
                print(f"| {name} | `{r}` | (not in base) | | |")
        for r in rows.get("base", []):
            if r not in rows["now"]:
                print(f"| {name} | `{r}` | (gone) | | |")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
