"""The ASE baseline: every frame of an XYZ file read with ase.io.iread, and
its rotational constants (GHz) printed from get_moments_of_inertia. ASE
weighs atoms by standard atomic weights, so its numbers differ a little;
it is a baseline for time only. Run with Debian's /usr/bin/python3.
Usage: python3 bench/ase_frames.py FILE"""

import sys

import ase.io

K = 505.39085495994243  # GHz u A^2, as rotconst

for atoms in ase.io.iread(sys.argv[1], format="xyz"):
    moments = sorted(atoms.get_moments_of_inertia())
    print(" ".join(f"{K / m:12f}" if m > 1e-9 else "inf" for m in moments))
