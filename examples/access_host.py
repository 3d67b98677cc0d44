#!/usr/bin/env python3
"""A host program of the problem-access calls in Python (ctypes, standard library only).

It does what the C++ example host (access_host.cpp) does and prints the same lines: it opens
the example's natural-gas problem through libvendrakol.so, prints the counts, the components
with their molecular weights, the units with their types and one result of each, the state
and composition of the feed, flashes the feed's composition at 233.15 K and 5000 kPa in the
feed's method set and prints the split, the phase compositions and enthalpies, reads the tray
temperatures of the plant's column and the temperature of its Gibbs reactor, and closes it.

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
]

# The most reals one request returns.
MAX_REALS = 20000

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


def unit_label(lib, unit_class, unit_set):
    """PAUOM1's label of a unit class in a unit set, blank when it fails."""
    label = ctypes.create_string_buffer(31)
    status = i32()
    PAUOM1 = lib.PAUOM1
    PAUOM1(ctypes.byref(i32(unit_class)), ctypes.byref(i32(unit_set)), ctypes.byref(status),
           label, 30)
    return shown(label.raw, 31) if status.value == 0 else ""


def reals(lib, cls, attr, ident, unit_set):
    """PADATR: the reals of an attribute, their unit class, the status and the unit set."""
    values = (ctypes.c_float * MAX_REALS)()
    count, iunset, iucls, status = i32(), i32(unit_set), i32(), i32()
    lib.PADATR(*text(cls), *text(attr), *text(ident), values, ctypes.byref(count),
               ctypes.byref(iunset), ctypes.byref(iucls), ctypes.byref(status))
    return (list(values[:max(0, min(count.value, MAX_REALS))]), iucls.value, status.value,
            iunset.value)


def texts(lib, cls, attr, ident, width, room):
    """PADATC: ROOM texts of WIDTH characters in one buffer, the count and the status."""
    buffer = ctypes.create_string_buffer(width * max(room, 1))
    elen, count, status = i32(), i32(), i32()
    lib.PADATC(*text(cls), *text(attr), *text(ident), buffer, width, ctypes.byref(elen),
               ctypes.byref(count), ctypes.byref(status))
    return buffer.raw, count.value, status.value


def problem_path(directory, writer):
    """The example problem in DIRECTORY (its path without extension), written when missing."""
    if not Path(writer).is_file():
        sys.exit(f"the problem writer {writer} is missing: build the target access_host")
    # The writer builds the problem only when DIRECTORY holds none, and prints its path.
    found = next(iter(sorted(Path(directory).glob("*.zn1"))), None)
    if found is None:
        print(f"building the problem in {directory}")
    else:
        print(f"reopening the problem in {directory}")
    result = subprocess.run([str(writer), "--write-problem", str(directory)], check=True,
                            capture_output=True, text=True)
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

    lib = load_library(args.library)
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
    weights, _, weight_status, _ = reals(lib, "COMPS", "MolWeight", "", 1)
    print("COMPS   status %d and %d: %d components" % (status, weight_status, count))
    for j in range(min(count, len(weights))):
        print("        %s  molecular weight %8.3f" % (shown(ids[16 * j:], 16), weights[j]))

    # The units: identifiers of 12 characters, each unit's type.
    units, count, status = texts(lib, "UNIT", "IDS", "", 12, nunit.value)
    print("UNIT    status %d: %d units" % (status, count))
    for m in range(count):
        unit = units[12 * m:12 * m + 12]
        type_name, _, type_status = texts(lib, "UNIT", "TYPE", unit, 16, 1)
        print("        %s  type %s" % (shown(unit, 12),
                                      shown(type_name, 16) if type_status == 0 else "?"))
        # One result of the unit, by its class, in the field set (5) with its unit label.
        class_name, _, class_status = texts(lib, "UNIT", "CLASS", unit, 16, 1)
        reader_class = class_name[:16].rstrip(b" ").decode("latin-1") if class_status == 0 else ""
        for cls, attr in UNIT_RESULTS:
            if reader_class != cls:
                continue
            values, result_class, result_status, result_set = reals(lib, cls, attr, unit, 5)
            value = values[0] if values else 0.0
            print("        %-10s %-14s %12.4f %s (status %d)"
                  % (cls, attr, value, unit_label(lib, result_class, result_set)[:12],
                     result_status))

    # One stream in the field set (5): temperature, pressure, rate and vapour fraction with
    # their unit labels, then its composition by component.
    for attr in ("Temperature", "Pressure", "TotalMolarRate", "VaporFraction"):
        values, value_class, _, value_set = reals(lib, "STREAM", attr, "FEED", 5)
        print("STREAM  FEED %-16s %12.4f %s"
              % (attr, values[0] if values else 0.0, unit_label(lib, value_class, value_set)))
    fractions, _, _, _ = reals(lib, "STREAM", "TotalComposition", "FEED", 5)
    for j in range(min(len(fractions), ncomp.value)):
        print("        %s  mole fraction %8.5f" % (shown(ids[16 * j:], 16), fractions[j]))

    # The feed's composition flashed at 233.15 K and 5000 kPa (type 1) in the feed's method
    # set. The host's units are set 4 (K, and the pressure in Pa: 1000 times kPa); the molar
    # enthalpies come back at 1000 times their set-1 value (J/kmol).
    n = max(ncomp.value, 1)
    z = (ctypes.c_double * n)(*fractions[:n])
    y, x, w = (ctypes.c_double * n)(), (ctypes.c_double * n)(), (ctypes.c_double * n)()
    debug, flash_type, iesti, maxit = i32(0), i32(1), i32(0), i32(0)
    t, p, zero = ctypes.c_double(233.15), ctypes.c_double(5000.0 * 1000.0), ctypes.c_double(0.0)
    outputs = {name: ctypes.c_double() for name in
               ("t", "p", "hv", "hl", "hw", "sv", "sl", "sw", "fv", "fl", "fw")}
    status = i32()
    ref = ctypes.byref
    lib.VFLASH(ref(debug), *text("FEED"), ref(t), ref(p), ref(zero), ref(zero), ref(zero), z,
               ref(flash_type), ref(ncomp), ref(iesti), ref(zero), ref(zero), ref(maxit),
               ref(zero), *(ref(outputs[k]) for k in
                            ("t", "p", "hv", "hl", "hw", "sv", "sl", "sw", "fv", "fl", "fw")),
               y, x, w, ref(status))
    out = {k: v.value for k, v in outputs.items()}
    t_label = unit_label(lib, 1, 4)
    h_label = unit_label(lib, 100028, 1)
    print("VFLASH  FEED at %.2f %s and %.0f kPa: status %d"
          % (t.value, t_label[:1], p.value / 1000.0, status.value))
    print("        vapour %8.5f  liquid %8.5f  free water %8.5f (molar fractions)"
          % (out["fv"], out["fl"], out["fw"]))
    print("        enthalpy vapour %12.1f  liquid %12.1f  free water %12.1f (%s x 1000)"
          % (out["hv"], out["hl"], out["hw"], h_label[:12]))
    print("        %-16s %10s %10s" % ("component", "vapour y", "liquid x"))
    for j in range(min(ncomp.value, len(fractions))):
        print("        %s %10.5f %10.5f" % (shown(ids[16 * j:], 16), y[j], x[j]))

    # The column's tray temperatures and the reactor's temperature, in the field set.
    for cls, attr, ident in (("Colu", "TrayTemperatures", "STABILISER"),
                             ("Gibbs", "ReactorTemperature", "GIBBS-1")):
        values, value_class, value_status, value_set = reals(lib, cls, attr, ident, 5)
        line = "%-7s %s %s status %d:" % (cls, ident, attr, value_status)
        line += "".join(" %.2f" % v for v in values[:8])
        print(line + " %s" % unit_label(lib, value_class, value_set)[:12])

    solved = i32()
    lib.DBMISC(ctypes.byref(solved), ctypes.byref(nstrm), ctypes.byref(ncomp), ctypes.byref(nunit))
    print("DBMISC  solved %d: %d streams, %d components, %d units"
          % (solved.value, nstrm.value, ncomp.value, nunit.value))

    lib.PACLOS()
    print("PACLOS  done; the report listing is %s.zqw" % problem)
    return 0


if __name__ == "__main__":
    sys.exit(main())
