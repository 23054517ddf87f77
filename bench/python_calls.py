"""The cost of rotconst.constants() per call, for bench/run.sh: the first
frames of an XYZ file (small molecules) as numpy arrays, each handed to
constants() once, and the mean microseconds per call printed.
Usage: python3 bench/python_calls.py FILE COUNT"""

import sys
import time

import numpy as np

import rotconst


def molecules(path, count):
    out = []
    with open(path) as f:
        while len(out) < count:
            head = f.readline()
            if not head:
                break
            if not head.strip():
                continue
            n = int(head)
            f.readline()
            atoms = [f.readline().split() for _ in range(n)]
            out.append(([a[0] for a in atoms], np.array([[float(x) for x in a[1:4]] for a in atoms])))
    return out


mols = molecules(sys.argv[1], int(sys.argv[2]))
best = float("inf")
for _ in range(5):
    start = time.perf_counter()
    for symbols, positions in mols:
        rotconst.constants(symbols, positions)
    best = min(best, time.perf_counter() - start)
print(f"{best / len(mols) * 1e6:.3f}")
