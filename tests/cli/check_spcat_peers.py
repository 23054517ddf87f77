#!/usr/bin/env python3
"""--spcat's files against Pickett's programs, when both are on PATH (exit
77, skipped, when not): SPCAT makes rotconst's list from them, line for line,
and SPFIT fits a list of a geometry scaled by 1 % back to its constants.
Usage: check_spcat_peers.py ROTCONST EXAMPLES FIXTURES SCRATCH_DIR"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77


def run(*args, cwd=None):
    return subprocess.run(args, capture_output=True, text=True, check=True, cwd=cwd).stdout


def catalog(text):
    """Lines by their quantum numbers (columns 56-79): FREQ, LGINT, GUP."""
    return {l[55:].rstrip(): (float(l[:13]), float(l[21:29]), l[41:44])
            for l in text.splitlines() if len(l) >= 56}


def check_catalog(rotconst, args, work):
    base = os.path.join(work, "m")
    mine = catalog(run(rotconst, "--spectrum", "--spcat", base, *args))
    run("spcat", base, cwd=work)
    with open(base + ".cat") as f:
        theirs = catalog(f.read())
    with open(base + ".int") as f:
        str0 = float(f.read().splitlines()[1].split()[5])
    # Only a line at the cut may be in one list alone: SPCAT's hc/k, 1.43878
    # cm K against CODATA's 1.438776877, moves LGINT by about 1e-5 a 100
    # cm-1 of ELO.
    for key in set(mine) ^ set(theirs):
        lgint = (mine.get(key) or theirs.get(key))[1]
        assert abs(lgint - str0) <= 1e-3, (args, "in one list alone", key, lgint, str0)
    for key in set(mine) & set(theirs):
        (f1, i1, g1), (f2, i2, g2) = mine[key], theirs[key]
        # Both write FREQ to 0.0001 MHz, and may round a last digit apart.
        assert abs(f1 - f2) <= 1.0001e-4, (args, key, f1, f2)
        assert abs(i1 - i2) <= 1e-3, (args, key, i1, i2)
        assert g1 == g2, (args, key, g1, g2)
    assert len(set(mine) & set(theirs)) > 0.99 * len(mine) > 0, args


def quantum_numbers(field):
    """A catalog's two columns of a quantum number, 100 and on as A0 ..."""
    field = field.strip()
    return (ord(field[0]) - 55) * 10 + int(field[1]) if field[0].isalpha() else int(field)


def fitted_constants(fit_file):
    """A, B and C of the last NEW PARAMETER (EST. ERROR) block of the .fit:
    the C++ SPFIT rewrites the .par with the values it started from."""
    with open(fit_file) as f:
        text = f.read()
    block = text[text.rindex("NEW PARAMETER (EST. ERROR)"):]
    values = {}
    for line in block.splitlines()[1:]:
        m = re.match(r"\s*\d+\s+(\d+)\s+\S+\s+(-?[\d.]+)\(", line)
        if not m:
            break
        values[int(m.group(1))] = float(m.group(2))
    return [values[10000], values[20000], values[30000]]


def check_fit(rotconst, water, work):
    base = os.path.join(work, "fit")
    run(rotconst, "--spectrum", "--spcat", base, water)
    # Every length 1 % longer: the constants 1/1.01^2 of the geometry's.
    with open(water) as f:
        rows = f.read().splitlines()
    scaled = os.path.join(work, "scaled.xyz")
    with open(scaled, "w") as f:
        f.write("\n".join(rows[:2]) + "\n")
        for row in rows[2:2 + int(rows[0])]:
            symbol, *xyz = row.split()
            f.write(symbol + "".join(f" {float(x) * 1.01:.10f}" for x in xyz) + "\n")
    expected = [float(x) for x in run(rotconst, "-u", "mhz", scaled).split()]
    lines = sorted(run(rotconst, "--spectrum", scaled).splitlines(), key=lambda l: -float(l[21:29]))
    # The 20 strongest lines as measured, 0.01 MHz each: in Pickett's .lin,
    # twelve I3 quantum numbers (upper, then lower), then FREQ, ERR, WT.
    with open(base + ".lin", "w") as f:
        for l in lines[:20]:
            numbers = [quantum_numbers(l[55 + 2 * k:57 + 2 * k]) for k in range(3)]
            numbers += [quantum_numbers(l[67 + 2 * k:69 + 2 * k]) for k in range(3)]
            f.write("".join(f"{n:3d}" for n in numbers) + " " * 18 +
                    f" {float(l[:13]):.4f} 0.0100 1.0\n")
    run("spfit", base, cwd=work)
    fitted = fitted_constants(base + ".fit")
    # The frequencies of constants all scaled alike are linear in them, so a
    # step lands on them to within SPFIT's rounding (some 1e-6 MHz).
    for name, got, want in zip("ABC", fitted, expected):
        assert abs(got - want) <= 0.01, (name, got, want)


def main(rotconst, examples, fixtures, scratch):
    if not (shutil.which("spcat") and shutil.which("spfit")):
        print("spcat and spfit are not both on PATH: skipped")
        return SKIP
    water = os.path.join(examples, "water.xyz")
    cases = [
        [water],
        [water, "--range", "0:1000000"],
        [water, "--spin-weights", "none", "--temperature", "30"],
        [water, "--distortion", "DJ=37.59,DJK=-173.1,DK=973.3,dJ=15.2,dK=40.9"],
        [water, "--distortion", "DJ=37.6,DJK=-173,DK=973,d1=-15.2,d2=-0.8"],
        [os.path.join(fixtures, "ocs.xyz"), "--distortion", "D=1.3"],
    ]
    os.makedirs(scratch, exist_ok=True)
    for args in cases:
        with tempfile.TemporaryDirectory(dir=scratch) as work:
            check_catalog(rotconst, args[1:] + args[:1], work)
    with tempfile.TemporaryDirectory(dir=scratch) as work:
        check_fit(rotconst, water, work)
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
