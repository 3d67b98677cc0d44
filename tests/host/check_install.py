#!/usr/bin/env python3
"""Installs the built library into a temporary prefix and builds and runs a C host against it.

The host (consumer/consumer.c) is built twice from the installed tree alone: through the CMake
package (find_package(vendrakol), the target vendrakol::vendrakol) and through pkg-config
(vendrakol.pc). Each build must link the versioned shared library of the prefix
(libvendrakol.so.MAJOR.MINOR, its SONAME) and, run, load it from there; each must find the
installed version in the header's macros and in the package's version. Given the example's
problem writer, the host also opens, counts and closes a problem through the installed library.

    check_install.py --build BUILD --version VERSION [--writer ACCESS_HOST] [--cmake CMAKE]

Exit status 0 when everything holds, 1 with a line saying what failed otherwise.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
DATA = HERE.parent.parent / "data"


class Failure(Exception):
    pass


def run(command, **kwargs):
    """Runs COMMAND; its output, or a Failure with the output when it fails."""
    result = subprocess.run([str(c) for c in command], capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        raise Failure(f"{' '.join(str(c) for c in command)} failed ({result.returncode}):\n"
                      f"{result.stdout}{result.stderr}")
    return result.stdout


def needed_libraries(executable):
    """The shared libraries an executable names (its NEEDED entries)."""
    output = run(["readelf", "-d", executable])
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", output)


def check_consumer(executable, prefix, version, problem_args, how):
    """Runs the built consumer: it must link the SONAME and load the library of PREFIX."""
    major, minor = version.split(".")[:2]
    soname = f"libvendrakol.so.{major}.{minor}"
    if soname not in needed_libraries(executable):
        raise Failure(f"{how}: the consumer does not link {soname}: "
                      f"{needed_libraries(executable)}")
    env = {k: v for k, v in os.environ.items() if k != "LD_LIBRARY_PATH"}
    output = run([executable, version, *problem_args], env=env)
    loaded = re.search(r"loaded from (.+)", output)
    if not loaded or Path(loaded.group(1)).resolve().parent != (prefix / "lib").resolve():
        raise Failure(f"{how}: the consumer did not load the library of {prefix}:\n{output}")
    print(f"{how}: {output.strip()}")


def check(args, work):
    prefix = work / "prefix"
    run([args.cmake, "--install", args.build, "--prefix", prefix])
    major, minor, patch = args.version.split(".")
    expected = [f"include/vendrakol.h", f"lib/libvendrakol.so.{args.version}",
                "lib/cmake/vendrakol/vendrakolConfig.cmake",
                "lib/cmake/vendrakol/vendrakolConfigVersion.cmake", "lib/pkgconfig/vendrakol.pc",
                "share/vendrakol/veltra.err"]
    for name in expected:
        if not (prefix / name).is_file():
            raise Failure(f"the install wrote no {name}")
    # The message file a host's DIR2 needs, as the source tree ships it.
    if (prefix / "share/vendrakol/veltra.err").read_bytes() != (DATA / "veltra.err").read_bytes():
        raise Failure("the installed veltra.err is not the one of data/")
    soname = re.search(r"\(SONAME\)\s+Library soname: \[([^\]]+)\]",
                       run(["readelf", "-d", prefix / f"lib/libvendrakol.so.{args.version}"]))
    if not soname or soname.group(1) != f"libvendrakol.so.{major}.{minor}":
        raise Failure(f"the installed library's SONAME is {soname and soname.group(1)}")
    # Nothing of the build besides the library, its header and its package files.
    stray = [p.relative_to(prefix).as_posix() for p in prefix.rglob("*")
             if p.is_file() and "vendrakol" not in p.name
             and p.relative_to(prefix).as_posix() != "share/vendrakol/veltra.err"]
    if stray:
        raise Failure(f"the install wrote files that are not the library's: {stray}")

    problem_args = []
    if args.writer:
        problem = run([args.writer, "--write-problem", work / "problem"]).strip()
        problem_args = [problem, str(work / "problem") + "/"]

    # Through the CMake package, from the prefix alone.
    build = work / "cmake-consumer"
    run([args.cmake, "-S", HERE / "consumer", "-B", build, f"-DCMAKE_PREFIX_PATH={prefix}",
         "-DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF", f"-DVENDRAKOL_EXPECTED_VERSION={args.version}"])
    run([args.cmake, "--build", build])
    check_consumer(build / "consumer", prefix, args.version, problem_args, "CMake package")

    # Through pkg-config.
    pkg_config = shutil.which("pkg-config")
    if not pkg_config:
        raise Failure("pkg-config is not installed (Debian: pkgconf)")
    env = dict(os.environ, PKG_CONFIG_PATH=str(prefix / "lib" / "pkgconfig"))
    env.pop("PKG_CONFIG_LIBDIR", None)
    version = run([pkg_config, "--modversion", "vendrakol"], env=env).strip()
    if version != args.version:
        raise Failure(f"vendrakol.pc gives the version {version}, installed was {args.version}")
    cflags = run([pkg_config, "--cflags", "vendrakol"], env=env).split()
    libs = run([pkg_config, "--libs", "vendrakol"], env=env).split()
    libdir = run([pkg_config, "--variable=libdir", "vendrakol"], env=env).strip()
    if Path(libdir).resolve() != (prefix / "lib").resolve():
        raise Failure(f"vendrakol.pc gives the library directory {libdir}, not {prefix / 'lib'}")
    compiler = os.environ.get("CC", "cc")
    executable = work / "pkg-config-consumer"
    run([compiler, "-std=c99", "-Wall", "-Wextra", "-Wpedantic", "-Werror", *cflags,
         HERE / "consumer" / "consumer.c", "-o", executable, *libs, f"-Wl,-rpath,{libdir}", "-ldl"])
    check_consumer(executable, prefix, args.version, problem_args, "pkg-config")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True, help="the build tree to install from")
    parser.add_argument("--version", required=True, help="the project's version")
    parser.add_argument("--writer", help="the example host, to write a problem to open")
    parser.add_argument("--cmake", default="cmake")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="vendrakol-install-") as work:
        try:
            check(args, Path(work))
        except Failure as failure:
            print(f"install check: {failure}")
            return 1
    print("install check: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
