"""rotconst.read over every frame of an XYZ file, as a notebook would call
it, for bench/run.sh: prints the frames and the seconds the call took, the
median of REPEAT calls (default 1). Usage: python3 bench/python_read.py FILE [REPEAT]"""

import statistics
import sys
import time

import rotconst

times = []
for _ in range(int(sys.argv[2]) if len(sys.argv) > 2 else 1):
    start = time.perf_counter()
    table = rotconst.read(sys.argv[1], all_frames=True)
    times.append(time.perf_counter() - start)
print(table.shape[0], f"{statistics.median(times):.4f}")
