# Shared helpers of the module's tests: the program to compare against, the
# fixtures, and a plain XYZ reader that hands Python floats to the module.
import os
import pathlib
import subprocess

import pytest

HERE = pathlib.Path(__file__).resolve().parent
FIXTURES = HERE.parent / "fixtures"
EXAMPLES = HERE.parents[1] / "examples"


def program():
    path = os.environ.get("ROTCONST_PROGRAM")
    if not path:
        pytest.skip("ROTCONST_PROGRAM names no rotconst to compare with")
    return path


def run(*args):
    """The program's stdout for args; it must succeed."""
    done = subprocess.run([program(), *map(str, args)], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return done.stdout


def frames(path):
    """(symbols, positions) of each frame of a plain XYZ file, floats as
    Python reads them (correctly rounded, as the program's reader)."""
    lines = pathlib.Path(path).read_text().splitlines()
    out, i = [], 0
    while i < len(lines):
        if not lines[i].strip():
            i += 1
            continue
        n = int(lines[i])
        atoms = [line.split() for line in lines[i + 2 : i + 2 + n]]
        out.append(([a[0] for a in atoms], [[float(x) for x in a[1:4]] for a in atoms]))
        i += 2 + n
    return out


def line(values):
    """Three constants as the program prints them."""
    fields = ["%12f" % v for v in values]
    # A value that fills its twelve columns is set apart from the one before.
    return fields[0] + "".join(f if f.startswith(" ") else " " + f for f in fields[1:])
