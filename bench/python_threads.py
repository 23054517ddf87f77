"""Python threads reading at once, for bench/run.sh: the seconds of one
rotconst.read(FILE, all_frames=True, threads=1), then of four Python
threads each doing the same at once, and their ratio (4 if the reads held
the interpreter, near 1 on four free CPUs). Usage: python3 bench/python_threads.py FILE"""

import sys
import threading
import time

import rotconst


def read():
    rotconst.read(sys.argv[1], all_frames=True, threads=1)


read()  # the file into the page cache
start = time.perf_counter()
read()
one = time.perf_counter() - start
threads = [threading.Thread(target=read) for _ in range(4)]
start = time.perf_counter()
for t in threads:
    t.start()
for t in threads:
    t.join()
four = time.perf_counter() - start
print(f"{one:.4f} {four:.4f} {four / one:.2f}")
