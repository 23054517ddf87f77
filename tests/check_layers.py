"""Holds the include lines of the library to the layers the README's layout
section draws: its table lists the layers of rotor/, lowest first, with the
public headers each one implements. A file of a layer may include its own
layer and the lower ones, internal or public; a public header only public
headers of its own layer or lower ones; app/ and python/ public headers
only; no file the umbrella rotor/rotor.h; and no file of the library the
program or the module. Threads are started by the worker pool alone, and
never by std::async, whose threads no pool bounds.

Every include line counts, in quotes or angle brackets, with spaces after
the # or none, and every file, in subfolders too. An include is looked for
where the compiler looks: a quoted one beside the including file first,
then in include/ and in the checkout's root, the build's include paths. An
include by macro names no file this can follow, so it is a fault as well.

Each fault is printed as FILE:LINE: what is wrong.

Usage: check_layers.py [SOURCE_DIR], by default the checkout this is in.
"""
import os
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent / "..")
root = pathlib.Path(os.path.abspath(root))
faults = []

# The suffixes of the C and C++ files whose include lines count.
SOURCES = {".h", ".hh", ".hpp", ".hxx", ".inl", ".ipp", ".tpp", ".c", ".cc", ".cpp", ".cxx"}

# The layout table: | `layer` | what it holds | `a.h`, `b.h` |
readme = (root / "README.md").read_text()
layout = readme[readme.index("## Layout"):]
layers = []
public_layer = {}
for row in re.finditer(r"^\s*\| `(\w+)` \|[^|]*\|([^|]*)\|", layout, re.M):
    layer = row.group(1)
    layers.append(layer)
    for header in re.findall(r"`([\w.]+\.h)`", row.group(2)):
        public_layer[header] = len(layers) - 1
rank = {layer: k for k, layer in enumerate(layers)}
if not layers:
    sys.exit("no table of layers in the README's layout section")

include_line = re.compile(r"^\s*#\s*include\b\s*(.*)")
included_name = re.compile(r'"([^"]+)"|<([^>]+)>')


def fault(path, line, what):
    faults.append(f"{path}:{line}: {what}")


def sources(folder):
    """The C and C++ files under a folder, its subfolders at every depth too."""
    return sorted(p for p in (root / folder).rglob("*") if p.is_file() and p.suffix in SOURCES)


def inside_root(path):
    """The path relative to the root, or None for one outside it."""
    relative = os.path.relpath(os.path.normpath(path), root)
    if relative == ".." or relative.startswith("../"):
        return None
    return pathlib.PurePosixPath(relative)


def resolve(path, name, quoted):
    """The file an include names, relative to the root, or None for one
    outside the checkout (the system's and the other packages' headers)."""
    here = path.parent / name
    for candidate in ([here] if quoted else []) + [root / "include" / name, root / name]:
        if candidate.is_file():
            return inside_root(candidate)
    # A header that is not there yet still belongs to the layer its path names.
    if quoted and name.startswith(("./", "../")):
        return inside_root(here)
    if name.startswith("rotor/"):
        return inside_root(root / ("include" if name.count("/") == 1 else "") / name)
    return None


def layer_of(target):
    """What a file of the checkout is: ("umbrella",), ("public", layer),
    ("internal", layer), ("program", folder), ("foreign", why) for a path
    under rotor/ or include/ that is in no layer, or None for the rest."""
    parts = target.parts
    if parts[:2] == ("include", "rotor") and len(parts) == 3:
        if parts[2] == "rotor.h":
            return ("umbrella",)
        if parts[2] in public_layer:
            return ("public", public_layer[parts[2]])
    if parts[0] == "include":
        return ("foreign", "which is no public header of the README's table")
    if parts[0] == "rotor":
        if len(parts) > 2 and parts[1] in rank:
            return ("internal", rank[parts[1]])
        return ("foreign", "which is in no layer of the README's table")
    if parts[0] in ("app", "python"):
        return ("program", parts[0])
    return None


def judge(kind, own, public):
    """What is wrong with including a file of `kind` from a file of the
    layer `own` (None for the program and the module), or None."""
    if kind[0] == "umbrella":
        return "the umbrella rotor/rotor.h"
    if kind[0] == "foreign":
        return kind[1]
    if kind[0] == "program":
        return None if own is None else f"a file of {kind[1]}/, which stands above every layer"
    if kind[0] == "internal" and (own is None or public):
        return "an internal header of the layer " + layers[kind[1]]
    if own is not None and kind[1] > own:
        return "of the higher layer " + layers[kind[1]]
    return None


def check(path, own, public):
    """`own`: the file's layer, or None for the program and the module."""
    shown = path.relative_to(root)
    for number, text in enumerate(path.read_text().splitlines(), 1):
        line = include_line.match(text)
        if not line:
            continue
        name = included_name.match(line.group(1))
        if not name:
            macro = line.group(1).strip()
            fault(shown, number, f"includes by macro, {macro}, which names no file to check")
            continue
        quoted = name.group(1) is not None
        written = name.group(1) if quoted else name.group(2)
        target = resolve(path, written, quoted)
        kind = target and layer_of(target)
        wrong = kind and judge(kind, own, public)
        if wrong:
            spelled = f'"{written}"' if quoted else f"<{written}>"
            where = "" if str(target) == written else f" ({target})"
            fault(shown, number, f"includes {spelled}{where}, {wrong}")


folders = sorted(p.name for p in (root / "rotor").iterdir() if p.is_dir())
for folder in folders:
    if folder not in rank:
        faults.append(f"rotor/{folder}/: is no layer of the README's table")
for path in sorted((root / "rotor").iterdir()):
    if path.is_file() and path.suffix in SOURCES:
        fault(path.relative_to(root), 1, "is in rotor/ but in no layer's folder")
for folder in folders:
    for path in sources(pathlib.Path("rotor") / folder):
        check(path, rank.get(folder, len(layers)), False)
umbrella = root / "include" / "rotor" / "rotor.h"
for header in sources("include"):
    name = header.relative_to(root / "include").as_posix()
    if header == umbrella:
        check(header, None, True)
    elif name.startswith("rotor/") and name[len("rotor/"):] in public_layer:
        check(header, public_layer[name[len("rotor/"):]], True)
    else:
        fault(header.relative_to(root), 1, "is in no layer of the README's table")
for folder in ("app", "python"):
    for path in sources(folder):
        check(path, None, True)

# Every thread is one of the pool's, and none comes from std::async.
pool = root / "rotor" / "threads" / "worker_pool.cpp"
starts_thread = re.compile(r"\bstd\s*::\s*j?thread\b|\bpthread_create\b")
asynchronous = re.compile(r"\bstd\s*::\s*async\b")
for folder in ("include", "rotor", "app", "python"):
    for path in sorted((root / folder).rglob("*.[ch]*")):
        if not path.is_file():
            continue
        shown = path.relative_to(root)
        for number, text in enumerate(path.read_text().splitlines(), 1):
            if path != pool and starts_thread.search(text):
                fault(shown, number, "starts threads outside the worker pool")
            if asynchronous.search(text):
                fault(shown, number, "starts threads with std::async, which no pool bounds")

for line in faults:
    print(line)
print(f"{len(layers)} layers: {', '.join(layers)}")
sys.exit(1 if faults else 0)
