# read() lets other Python threads run while it reads: four readers each
# wait on a pipe that only this thread feeds, which it could not do while
# one of them held the interpreter.
import os
import threading

import numpy as np

import rotconst
from conftest import EXAMPLES


def test_readers_on_four_threads_run_while_python_feeds_them(tmp_path):
    text = (EXAMPLES / "water.xyz").read_bytes() * 1000
    expected = rotconst.read(EXAMPLES / "water.xyz")[0]
    pipes = [tmp_path / f"pipe{k}" for k in range(4)]
    results = [None] * 4

    def reader(k):
        try:
            results[k] = rotconst.read(pipes[k], all_frames=True, threads=1)
        except BaseException as e:  # noqa: BLE001 - handed to the main thread
            results[k] = e

    threads = []
    for k, pipe in enumerate(pipes):
        os.mkfifo(pipe)
        threads.append(threading.Thread(target=reader, args=(k,), daemon=True))
        threads[-1].start()
    # Opening a pipe for writing waits for its reader, which is inside
    # read(); each write waits for the reader to drain the pipe.
    for pipe in pipes:
        with open(pipe, "wb") as out:
            out.write(text)
    for t in threads:
        t.join(timeout=60)
        assert not t.is_alive(), "a reader held the interpreter"
    for table in results:
        assert not isinstance(table, BaseException), table
        assert table.shape == (1000, 3) and (table == expected).all()
