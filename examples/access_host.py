#!/usr/bin/env python3
"""A host program of the problem-access calls in Python (ctypes, standard library only).

It does what the C++ example host (access_host.cpp) does and prints the same lines: it opens
the example's small solved gas plant through libvendrakol.so, prints the counts, the
components with their molecular weights, the units with their types and one result of each,
every stream's state, then flashes the feed's composition at the feed's own temperature and
pressure in the feed's method set and prints the split, the phase compositions and enthalpies
beside what the feed stores, and closes the problem. Every value is printed in unit set 4 with
the label PAUOM1 gives it.

The problem's database files are written by the project's fixture builder, which is C++: when
DIRECTORY holds no problem yet, this program runs the C++ example in its problem-writing mode
(`access_host --write-problem DIRECTORY`), which builds the problem there and prints its path.

    access_host.py [--library PATH] [--writer PATH] [DIRECTORY]

--library  the shared library (default: $VENDRAKOL_LIBRARY, else build/src/libvendrakol.so
           of this source tree)
--writer   the C++ example host (default: $VENDRAKOL_PROBLEM_WRITER, else
           build/examples/access_host of this source tree)
DIRECTORY  where the problem is (default: vendrakol-example under the temporary directory)
"""

import argparse
import ctypes
import os
import subprocess
import sys
import tempfile
from pathlib import Path

SOURCE_TREE = Path(__file__).resolve().parent.parent

# The result printed for a unit of each class: (class, attribute).
UNIT_RESULTS = [
    ("Flash", "TempCalc"), ("Valve", "TempCalc"), ("Compressor", "TempCalc"),
    ("Expander", "TempCalc"), ("Pump", "PresCalc"), ("Pipe", "OutletTemp"),
    ("Hx", "DutyCalc"), ("HxRig", "ExchHtDuty"), ("LngHx", "OverallDuty"),
    ("Short", "MinimumReflux"), ("Calc", "ResultVector"), ("User", "HeatVector"),
    ("HCurve", "Temperatures"),
]

# The most reals one data request writes (a vector result of a unit holds several).
MAX_REALS = 20000

# The unit set of every value printed; the flash calls take and give set 4 (pressures at
# 1000 times, enthalpies at 1000 times their set-1 value).
HOST_SET = 4
INTERNAL_SET = 1
MOLAR_ENTHALPY_CODE = 100028  # class 28 per mole

# The stream values printed: temperature, pressure, rate, vapour fraction and molar enthalpy.
STREAM_COLUMNS = ("Temperature", "Pressure", "TotalMolarRate", "VaporFraction",
                  "TotalMolarEnthalpy")

i32 = ctypes.c_int32
P_I32 = ctypes.POINTER(i32)
P_F32 = ctypes.POINTER(ctypes.c_float)
P_F64 = ctypes.POINTER(ctypes.c_double)
TEXT = [ctypes.c_char_p, i32]  # a text argument: its address and its length


def load_library(path):
    """The shared library with the argument types of the calls this host makes."""
    lib = ctypes.CDLL(str(path))
    signatures = {
        "PAOPEN": TEXT + TEXT + [P_I32, P_I32],
        "PAMISC": [P_I32] * 4,
        "DBMISC": [P_I32] * 4,
        "PACLOS": [],
        "PADATC": TEXT * 3 + [ctypes.c_char_p, i32, P_I32, P_I32, P_I32],
        "PADATR": TEXT * 3 + [P_F32, P_I32, P_I32, P_I32, P_I32],
        "PAUOM1": [P_I32, P_I32, P_I32, ctypes.c_char_p, i32],
        "VFLASH": [P_I32] + TEXT + [P_F64] * 6 + [P_I32] * 3 + [P_F64, P_F64, P_I32]
                  + [P_F64] * 15 + [P_I32],
    }
    for name, argtypes in signatures.items():
        function = getattr(lib, name)
        function.argtypes = argtypes
        function.restype = None
    return lib


def text(value):
    """A text argument: its bytes and its length."""
    data = value.encode() if isinstance(value, str) else bytes(value)
    return data, len(data)


def shown(raw, width):
    """What C's "%.WIDTHs" prints of a character buffer: up to WIDTH bytes or the first NUL."""
    return bytes(raw[:width]).split(b"\0", 1)[0].decode("latin-1")


def c_string(value):
    """What C's "%s" prints of a text: up to its first NUL."""
    return value.split("\0", 1)[0]


def label(lib, code, unit_set):
    """The label PAUOM1 gives CODE in UNIT_SET, blank when it has none."""
    raw = ctypes.create_string_buffer(31)
    status = i32()
    lib.PAUOM1(ctypes.byref(i32(code)), ctypes.byref(i32(unit_set)), ctypes.byref(status), raw,
               30)
    if status.value != 0:
        return ""
    return raw.raw[:30].decode("latin-1").rstrip(" ")


def reals(lib, cls, attr, ident, unit_set):
    """PADATR: the buffer of reals, their count, the unit set and class and the status."""
    values = (ctypes.c_float * MAX_REALS)()
    count, iunset, iucls, status = i32(), i32(unit_set), i32(), i32()
    lib.PADATR(*text(cls), *text(attr), *text(ident), values, ctypes.byref(count),
               ctypes.byref(iunset), ctypes.byref(iucls), ctypes.byref(status))
    return values, count.value, iunset.value, iucls.value, status.value


def read_real(lib, cls, attr, ident):
    """The first real of class CLS, attribute ATTR of IDENT in the host's unit set: the value,
    the status and the label."""
    values, _, unit_set, code, status = reals(lib, cls, attr, ident, HOST_SET)
    return values[0], status, label(lib, code, unit_set)


def texts(lib, cls, attr, ident, width, room):
    """PADATC: ROOM texts of WIDTH characters in one buffer, the count and the status."""
    buffer = ctypes.create_string_buffer(width * max(room, 1))
    elen, count, status = i32(), i32(), i32()
    lib.PADATC(*text(cls), *text(attr), *text(ident), buffer, width, ctypes.byref(elen),
               ctypes.byref(count), ctypes.byref(status))
    return buffer.raw, count.value, status.value


def problem_path(directory, writer):
    """The example problem in DIRECTORY (its path without extension), written when missing.
    A directory the writer cannot use ends the run with the writer's one-line reason."""
    if not Path(writer).is_file():
        sys.exit(f"the problem writer {writer} is missing: build the target access_host")
    # The writer builds the problem only when DIRECTORY holds none (one run at a time, the
    # problem moved into place whole), prints its path and says on standard error which it did,
    # or why it cannot use the directory.
    result = subprocess.run([str(writer), "--write-problem", str(directory)],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    said = [line for line in result.stderr.splitlines() if line.strip()]
    if result.returncode != 0:
        sys.exit(said[-1] if said else
                 f"the problem writer {writer} failed with status {result.returncode}")
    sys.stderr.write(result.stderr)
    return result.stdout.strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--library", default=os.environ.get(
        "VENDRAKOL_LIBRARY", SOURCE_TREE / "build" / "src" / "libvendrakol.so"))
    parser.add_argument("--writer", default=os.environ.get(
        "VENDRAKOL_PROBLEM_WRITER", SOURCE_TREE / "build" / "examples" / "access_host"))
    parser.add_argument("directory", nargs="?",
                        default=Path(tempfile.gettempdir()) / "vendrakol-example")
    args = parser.parse_args()

    try:
        lib = load_library(args.library)
    except OSError as error:
        sys.exit(f"cannot load the library {args.library}: {error}")
    directory = Path(args.directory)
    problem = problem_path(directory, args.writer)

    iout, ierr = i32(), i32()
    lib.PAOPEN(*text(problem), *text(str(directory) + "/"), ctypes.byref(iout),
               ctypes.byref(ierr))
    print("PAOPEN  status %d, report listing on unit %d" % (ierr.value, iout.value))
    if ierr.value != 0:
        return 1

    ncomp, nstrm, nunit = i32(), i32(), i32()
    lib.PAMISC(ctypes.byref(ncomp), ctypes.byref(nstrm), ctypes.byref(nunit), ctypes.byref(ierr))
    print("PAMISC  status %d: %d components, %d streams, %d units"
          % (ierr.value, ncomp.value, nstrm.value, nunit.value))

    # The components: identifiers of 16 characters and molecular weights.
    ids, count, status = texts(lib, "COMPS", "IDS", "", 16, ncomp.value)
    weights, weight_count, _, _, weight_status = reals(lib, "COMPS", "MolWeight", "", 1)
    print("COMPS   status %d and %d: %d components" % (status, weight_status, count))
    for j in range(min(count, weight_count)):
        print("        %s  molecular weight %8.3f" % (shown(ids[16 * j:], 16), weights[j]))

    # The units: identifiers of 12 characters, each unit's type.
    units, count, status = texts(lib, "UNIT", "IDS", "", 12, nunit.value)
    print("UNIT    status %d: %d units" % (status, count))
    for m in range(count):
        unit = units[12 * m:12 * m + 12]
        type_name, _, type_status = texts(lib, "UNIT", "TYPE", unit, 16, 1)
        print("        %s  type %s" % (shown(unit, 12),
                                      shown(type_name, 16) if type_status == 0 else "?"))
        # One result of the unit, by its class, in set 4 with its unit label.
        class_name, _, class_status = texts(lib, "UNIT", "CLASS", unit, 16, 1)
        reader_class = class_name[:16].decode("latin-1").rstrip(" ") if class_status == 0 else ""
        for cls, attr in UNIT_RESULTS:
            if reader_class != cls:
                continue
            value, result_status, result_label = read_real(lib, cls, attr, shown(unit, 12))
            print("        %-10s %-14s %12.4f %s (status %d)"
                  % (cls, attr, value, c_string(result_label), result_status))

    # Every stream in set 4: temperature, pressure, rate, vapour fraction and molar enthalpy.
    streams, count, status = texts(lib, "STREAM", "IDS", "", 12, nstrm.value)
    line = "STREAM  status %d: %d streams, in unit set %d\n        %-12s" % (status, count,
                                                                           HOST_SET, "")
    for attr in STREAM_COLUMNS:
        unit = read_real(lib, "STREAM", attr, "FEED")[2]
        line += " %14s" % (c_string(unit) if unit else "-")
    print(line)
    for s in range(min(count, nstrm.value)):
        ident = shown(streams[12 * s:], 12)
        print("        %s" % ident
              + "".join(" %14.4f" % read_real(lib, "STREAM", attr, ident)[0]
                        for attr in STREAM_COLUMNS))

    # The feed's stored state and composition.
    feed_t = read_real(lib, "STREAM", "Temperature", "FEED")
    feed_p = read_real(lib, "STREAM", "Pressure", "FEED")
    feed_v = read_real(lib, "STREAM", "VaporFraction", "FEED")
    feed_h = read_real(lib, "STREAM", "TotalMolarEnthalpy", "FEED")
    n = max(ncomp.value, 1)
    compositions = {}
    for attr in ("TotalComposition", "VaporComposition", "LiquidComposition"):
        values, fraction_count, _, _, _ = reals(lib, "STREAM", attr, "FEED", HOST_SET)
        compositions[attr] = values[:n]
    fractions = compositions["TotalComposition"]
    stored_y, stored_x = compositions["VaporComposition"], compositions["LiquidComposition"]

    # The feed's composition flashed at the feed's own temperature and pressure (type 1) in
    # the feed's method set: what the feed stores. The flash takes the temperature in set 4
    # and the pressure at 1000 times its set-4 value, and gives the molar enthalpies at 1000
    # times their set-1 value.
    z = (ctypes.c_double * n)(*fractions)
    y, x, w = (ctypes.c_double * n)(), (ctypes.c_double * n)(), (ctypes.c_double * n)()
    debug, flash_type, iesti, maxit = i32(0), i32(1), i32(0), i32(0)
    t, p, zero = ctypes.c_double(feed_t[0]), ctypes.c_double(1000.0 * feed_p[0]), ctypes.c_double()
    names = ("t", "p", "hv", "hl", "hw", "sv", "sl", "sw", "fv", "fl", "fw")
    outputs = {name: ctypes.c_double() for name in names}
    status = i32()
    ref = ctypes.byref
    lib.VFLASH(ref(debug), *text("FEED"), ref(t), ref(p), ref(zero), ref(zero), ref(zero), z,
               ref(flash_type), ref(ncomp), ref(iesti), ref(zero), ref(zero), ref(maxit),
               ref(zero), *(ref(outputs[k]) for k in names), y, x, w, ref(status))
    out = {k: v.value for k, v in outputs.items()}
    h_label = c_string(label(lib, MOLAR_ENTHALPY_CODE, INTERNAL_SET))
    print("VFLASH  FEED's composition at %.2f %s and %.1f %s: status %d"
          % (out["t"], c_string(feed_t[2]), out["p"] / 1000.0, c_string(feed_p[2]),
             status.value))
    print("        %-22s %12s %12s" % ("", "flashed", "stored"))
    print("        %-22s %12.5f %12.5f" % ("vapour fraction", out["fv"], feed_v[0]))
    print("        %-22s %12.5f" % ("liquid fraction", out["fl"]))
    print("        %-22s %12.5f" % ("free-water fraction", out["fw"]))
    print("        %-22s %12.3f %12.3f %s"
          % ("molar enthalpy",
             (out["fv"] * out["hv"] + out["fl"] * out["hl"] + out["fw"] * out["hw"]) / 1000.0,
             feed_h[0], c_string(feed_h[2])))
    print("        %-22s %12.3f %12s %s" % ("vapour molar enthalpy", out["hv"] / 1000.0, "",
                                           h_label))
    print("        %-22s %12.3f %12s %s" % ("liquid molar enthalpy", out["hl"] / 1000.0, "",
                                           h_label))
    print("        %-16s %10s %10s %10s %10s"
          % ("component", "vapour y", "stored y", "liquid x", "stored x"))
    for j in range(min(ncomp.value, fraction_count)):
        print("        %s %10.5f %10.5f %10.5f %10.5f"
              % (shown(ids[16 * j:], 16), y[j], stored_y[j], x[j], stored_x[j]))

    solved = i32()
    lib.DBMISC(ctypes.byref(solved), ctypes.byref(nstrm), ctypes.byref(ncomp), ctypes.byref(nunit))
    print("DBMISC  solved %d: %d streams, %d components, %d units"
          % (solved.value, nstrm.value, ncomp.value, nunit.value))

    lib.PACLOS()
    print("PACLOS  done; the report listing %s.zqw holds what the engine reported (nothing "
          "when it reported nothing)" % problem)
    return 0


if __name__ == "__main__":
    sys.exit(main())
