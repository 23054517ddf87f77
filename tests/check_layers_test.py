"""Runs check_layers.py on a small tree of the library's shape, built in a
temporary directory: the tree passes as it is, with every form of include
the layers allow, and fails with each fault planted in it alone, at the
file and line of the fault and for its reason.

Usage: check_layers_test.py
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).resolve().parent / "check_layers.py"

README = """# A library in layers

## Layout

  | layer | what it holds | public headers |
  |---|---|---|
  | `io` | errors | `error.h` |
  | `threads` | the worker pool | `threads.h` |
  | `physics` | units | `units.h` |
  | `xyz` | the files | `xyz.h` |
  | `reader` | the threaded reader | |
  | `spectroscopy` | the spectrum | `spectrum.h` |

## Building
"""

# Every kind of include the layers allow, and the pool's threads.
CLEAN = {
    "README.md": README,
    "include/rotor/error.h": "#pragma once\n#include <string>\n",
    "include/rotor/threads.h": '#include "rotor/error.h"\n',
    "include/rotor/units.h": "#include <rotor/threads.h>\n",
    "include/rotor/xyz.h": '#include "units.h"\n',
    "include/rotor/spectrum.h": '#include "rotor/xyz.h"\n#include "rotor/threads.h"\n',
    "include/rotor/rotor.h": "".join(f'#include "rotor/{h}"\n'
                                     for h in ("error.h", "threads.h", "units.h", "xyz.h",
                                               "spectrum.h")),
    "rotor/CMakeLists.txt": "add_library(rotor)\n",
    "rotor/io/fail.h": '#include "rotor/error.h"\n',
    "rotor/io/fail.cpp": '#include "rotor/io/fail.h"\n#include "fail.h"\n',
    "rotor/threads/ordered_output.h": '#include "../io/fail.h"\n',
    "rotor/threads/worker_pool.cpp": "#include <thread>\n#include <vector>\n"
    '#include "rotor/threads.h"\nstd::vector<std::thread> threads;\n',
    "rotor/physics/sums.h":
    "#include <rotor/threads/ordered_output.h>\n#include <rotor/units.h>\n",
    "rotor/xyz/atom_line.h": '#  include   "rotor/physics/sums.h"\n',
    "rotor/xyz/extxyz/title.cpp": '#include "../atom_line.h"\n#include <rotor/xyz.h>\n',
    "rotor/reader/window.h": "#include<rotor/xyz/atom_line.h>\n",
    "rotor/reader/window.cpp": '#include "window.h"\n#include <sys/stat.h>\n#include <vector>\n',
    "rotor/reader/pieces/deep/piece.cpp": '#include "../../window.h"\n#include "./piece.h"\n',
    "rotor/spectroscopy/levels.cpp":
    '#include "rotor/reader/window.h"\n#include <rotor/spectrum.h>\n',
    "app/options.h": "#include <rotor/spectrum.h>\n",
    "app/main.cpp": '#include "app/options.h"\n#include "options.h"\n#include "rotor/error.h"\n',
    "app/modes/sub/mode.cpp": '#include "../../options.h"\n#include "rotor/xyz.h"\n',
    "python/module.cpp": "#include <pybind11/pybind11.h>\n#include <rotor/units.h>\n",
}

# (file planted or replaced, its lines, where the fault is reported, a word
# of the reason); the line is the last of the file.
FAULTS = [
    ("rotor/xyz/up.cpp", ['#include "rotor/xyz/atom_line.h"', "#include <rotor/reader/window.h>"],
     "higher layer reader"),
    ("rotor/physics/up.cpp", ["#  include  <rotor/reader/window.h>"], "higher layer reader"),
    ("rotor/physics/up.cpp", ["#include<rotor/spectroscopy/levels.h>"],
     "higher layer spectroscopy"),
    ("rotor/xyz/up.cpp", ['#include "../reader/window.h"'], "higher layer reader"),
    ("rotor/xyz/up.cpp", ['#include "./../spectroscopy/levels.h"'], "higher layer spectroscopy"),
    ("rotor/xyz/extxyz/deep/up.cpp", ['#include "../../../reader/window.h"'],
     "higher layer reader"),
    ("rotor/io/a/b/up.cpp", ['#include "rotor/threads/ordered_output.h"'], "higher layer threads"),
    ("rotor/threads/up.cpp", ['#include "rotor/physics/sums.h"'], "higher layer physics"),
    ("rotor/io/up.cpp", ['#include "rotor/threads.h"'], "higher layer threads"),
    ("rotor/io/up.h", ['# include "../../include/rotor/units.h"'], "higher layer physics"),
    ("include/rotor/units.h", ['#include "rotor/physics/sums.h"'], "internal header"),
    ("include/rotor/xyz.h", ['#include "../../rotor/xyz/atom_line.h"'], "internal header"),
    ("include/rotor/units.h", ['#include "xyz.h"'], "higher layer xyz"),
    ("include/rotor/error.h", ["#include <rotor/spectrum.h>"], "higher layer spectroscopy"),
    ("include/rotor/rotor.h", ['#include "rotor/error.h"', "#include <rotor/io/fail.h>"],
     "internal header"),
    ("rotor/reader/all.cpp", ['#include "rotor/rotor.h"'], "umbrella"),
    ("include/rotor/spectrum.h", ['#include "rotor.h"'], "umbrella"),
    ("app/all.cpp", ["#include <rotor/rotor.h>"], "umbrella"),
    ("app/inside.cpp", ['#include "rotor/reader/window.h"'], "internal header"),
    ("app/modes/sub/inside.cpp", ['#include "../../../rotor/io/fail.h"'], "internal header"),
    ("python/inside.cpp", ["#include <rotor/io/fail.h>"], "internal header"),
    ("python/inside.h", ['#include "rotor/xyz/atom_line.h"'], "internal header"),
    ("rotor/io/program.cpp", ['#include "../../app/options.h"'], "above every layer"),
    ("rotor/spectroscopy/program.cpp", ['#include "app/options.h"'], "above every layer"),
    ("include/rotor/xyz.h", ["#include <python/module.cpp>"], "above every layer"),
    ("rotor/io/unknown.cpp", ['#include "rotor/nothing.h"'], "no public header"),
    ("rotor/io/unknown.cpp", ["#include <rotor/nolayer/x.h>"], "no layer"),
    ("rotor/io/macro.cpp", ["#define HEADER <rotor/error.h>", "#include HEADER"], "macro"),
    ("rotor/loose.cpp", ["int loose;"], "no layer"),
    ("include/rotor/extra.h", ["#pragma once"], "no layer"),
    ("include/rotor/detail/extra.h", ["#pragma once"], "no layer"),
    ("include/extra.h", ["#pragma once"], "no layer"),
    ("app/run.cpp", ["#include <future>", "auto f = std::async(std::launch::async, work);"],
     "std::async"),
    ("rotor/threads/worker_pool.cpp", ["#include <future>", "auto f = std :: async(work);"],
     "std::async"),
    ("rotor/xyz/extxyz/deep/run.h", ["using std::async;"], "std::async"),
    ("rotor/reader/run.cpp", ["#include <thread>", "std::thread worker(work);"], "worker pool"),
    ("rotor/xyz/extxyz/deep/run.cpp", ["std::thread worker(work);"], "worker pool"),
    ("rotor/threads/ordered_output.cpp", ["std::thread worker(work);"], "worker pool"),
    ("include/rotor/threads.h", ["std::jthread worker;"], "worker pool"),
    ("app/run.cpp", ["std::jthread worker(work);"], "worker pool"),
    ("python/run.cpp", ["pthread_create(&id, nullptr, work, nullptr);"], "worker pool"),
]


def build(directory, planted=None):
    for name, text in CLEAN.items():
        path = directory / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    if planted:
        name, lines = planted
        path = directory / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text("\n".join(lines) + "\n")


def run(*arguments, cwd=None):
    done = subprocess.run([sys.executable, str(CHECK), *arguments], cwd=cwd, capture_output=True,
                          text=True, check=False)
    faults = [line for line in done.stdout.splitlines() if not line.startswith("6 layers:")]
    return done.returncode, faults, done.stdout + done.stderr


class CheckLayers(unittest.TestCase):
    def setUp(self):
        self.tree = pathlib.Path(tempfile.mkdtemp(prefix="check_layers_"))
        self.addCleanup(shutil.rmtree, self.tree)

    def fresh(self, name):
        directory = self.tree / name
        directory.mkdir()
        return directory

    def test_the_clean_tree_passes(self):
        directory = self.fresh("clean")
        build(directory)
        code, faults, output = run(str(directory))
        self.assertEqual((code, faults), (0, []), output)
        self.assertIn("6 layers: io, threads, physics, xyz, reader, spectroscopy", output)

    def test_each_fault_alone_fails_at_its_line(self):
        for k, (name, lines, reason) in enumerate(FAULTS):
            with self.subTest(file=name, line=lines[-1]):
                directory = self.fresh(f"fault{k}")
                build(directory, (name, lines))
                code, faults, output = run(str(directory))
                self.assertEqual(code, 1, output)
                self.assertEqual(len(faults), 1, output)
                self.assertTrue(faults[0].startswith(f"{name}:{len(lines)}: "), output)
                self.assertIn(reason, faults[0])

    def test_a_folder_of_no_layer_fails(self):
        directory = self.fresh("folder")
        build(directory, ("rotor/extra/x.cpp", ['#include "rotor/error.h"']))
        code, faults, output = run(str(directory))
        self.assertEqual((code, faults), (1, ["rotor/extra/: is no layer of the README's table"]),
                         output)

    def test_without_an_argument_it_checks_the_checkout_it_is_in(self):
        directory = self.fresh("default")
        build(directory, ("rotor/xyz/up.cpp", ["#include <rotor/reader/window.h>"]))
        (directory / "tests").mkdir()
        shutil.copy(CHECK, directory / "tests")
        done = subprocess.run([sys.executable, str(directory / "tests" / "check_layers.py")],
                              cwd=self.tree, capture_output=True, text=True, check=False)
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        self.assertTrue(done.stdout.startswith("rotor/xyz/up.cpp:1: "), done.stdout)


if __name__ == "__main__":
    unittest.main()
