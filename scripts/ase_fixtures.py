#!/usr/bin/env python3
"""Writes the extended-XYZ test fixtures with ASE's own writer.

Usage: python3 scripts/ase_fixtures.py tests/fixtures
Needs ASE (Debian's python3-ase); the fixtures are committed, so neither
the build nor the tests run this.
"""
import sys

from ase import Atoms
from ase.io import write

WATER = [[0, 0, 0.118941], [0, 0.755981, -0.475764], [0, -0.755981, -0.475764]]
O16, H1, H2 = 15.99491461956, 1.00782503207, 2.0141017778


def main(out):
    d2o = Atoms("OH2", positions=WATER)
    d2o.set_masses([O16, H2, H2])
    write(f"{out}/ase_d2o_masses.xyz", d2o, format="extxyz")

    # Water without a masses column, then HOD with one and a charge column
    # after it, both in a periodic cell, so the titles carry a quoted Lattice.
    h2o = Atoms("OH2", positions=WATER, cell=[10, 10, 10], pbc=True)
    h2o.info["energy"] = -76.4
    h2o.info["comment"] = "water, then HOD"
    hod = Atoms("OH2", positions=WATER, cell=[10, 10, 10], pbc=True)
    hod.set_masses([O16, H2, H1])
    hod.set_initial_charges([-0.8, 0.4, 0.4])
    write(f"{out}/ase_trajectory.xyz", [h2o, hod], format="extxyz")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tests/fixtures")
