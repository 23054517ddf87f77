#!/usr/bin/env python3
"""Writes app/startup.order, the functions and tables a short run touches,
in the order it first touches them, for the linker to place side by side.

A static program's start-up cost is mostly the kernel mapping its pages: a
first touch maps the 64 KiB around it, so code and tables used at start-up
that lie together cost a few faults, and the same scattered through 1.5 MB
of text cost one each. The runs are traced under valgrind's lackey, which
sees every instruction and load; the C library then picks its string
functions by the CPU, and valgrind's CPU is not the host's, so each string
function's variants are all listed, and so are the few routines glibc runs
only on real hardware (the AMD cache query and the vDSO set-up).

Usage: scripts/gen_startup_order.py BUILD/rotconst [OUTPUT]
(run it on a build linked without the order file or with a current one; the
names it writes are stable, so a stale list only costs a few faults)."""

import bisect
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Short runs like those the start-up benchmark and scripts make.
RUNS = [["examples/water.xyz", "3"], ["examples/water.xyz"], ["-u", "MHz", "examples/water.xyz"],
        ["-a", "examples/hcl.xyz"]]
# What glibc's start-up runs on this host's CPU but not under valgrind.
NATIVE_ONLY = ["handle_amd", "get_common_indices.constprop.0", "get_extended_indices.constprop.0",
               "update_active.constprop.0", "_dl_new_object", "setup_vdso", "_dl_add_to_namespace_list",
               "_dl_setup_hash", "_dl_vdso_vsym", "dl_vdso_vsym", "_dl_lookup_symbol_x", "do_lookup_x",
               "check_match", "_dl_name_match_p", "_dl_important_hwcaps"]
# The CPU-specific variants of a C library string function.
VARIANT = re.compile(r"^(__\w+?)_(sse2|ssse3|sse4_1|sse4_2|avx|avx2|evex|avx512)\w*$")


def symbols(binary):
    rows = []
    out = subprocess.run(["nm", "-S", "--defined-only", binary], capture_output=True, text=True,
                         check=True).stdout
    for line in out.splitlines():
        f = line.split()
        if len(f) == 4:
            rows.append((int(f[0], 16), int(f[1], 16), f[3]))
    rows.sort()
    return rows


def touched(binary, rows):
    starts = [r[0] for r in rows]
    order = {}
    for args in RUNS:
        with tempfile.NamedTemporaryFile() as log:
            subprocess.run(["valgrind", "--tool=lackey", "--trace-mem=yes",
                            "--log-file=" + log.name, binary] + args, cwd=ROOT,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
            with open(log.name) as trace:
                for line in trace:
                    f = line.split()
                    if len(f) != 2 or f[0] not in ("I", "L", "S", "M"):
                        continue
                    address = int(f[1].split(",")[0], 16)
                    i = bisect.bisect_right(starts, address) - 1
                    if i >= 0 and rows[i][0] <= address < rows[i][0] + max(rows[i][1], 1):
                        order.setdefault(rows[i][2], len(order))
    return sorted(order, key=order.get)


def main():
    binary = sys.argv[1]
    output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "app", "startup.order")
    rows = symbols(binary)
    names = {r[2] for r in rows}
    listed = []
    seen = set()

    def add(name):
        if name in names and name not in seen:
            seen.add(name)
            listed.append(name)

    # The string functions' variants go last: only one of each is used, and
    # which one depends on the CPU, so the rest would only spread the others.
    families = []
    for name in touched(binary, rows):
        m = VARIANT.match(name)
        family = m.group(1) if m else "__" + name[:-len("_ifunc")] if name.endswith("_ifunc") else None
        if family:
            families.append(family)
        if not m:
            add(name)
    for name in NATIVE_ONLY:
        add(name)
    for family in families:
        for other in sorted(names):
            v = VARIANT.match(other)
            if v and v.group(1) == family:
                add(other)
    with open(output, "w") as out:
        out.write("".join(n + "\n" for n in listed))


if __name__ == "__main__":
    main()
