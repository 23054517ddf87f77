#!/usr/bin/env bash
# Builds everything and times rotconst against its baselines with hyperfine:
#   start-up: rotconst on the water example against a static C program that
#             prints one line;
#   large file: rotconst on a generated geometry against a bare parse loop and
#             a line-by-line fgets/strtok_r/strtod reader;
#   ensemble: --all-frames on a generated ensemble, in atoms per second
#             against the large file, and against ASE (ase.io.iread and
#             get_moments_of_inertia) on a smaller ensemble;
#   threads:  the large file and an ensemble of 280,000 frames against wc -l
#             on the same file, the ensemble against xargs -P running one
#             rotconst -j1 per CPU over the same frames split into a file
#             per CPU, and the default on two CPUs (taskset) against -j1,
#             each repeated (ROTCONST_BENCH_REPEAT, default 3) for the range
#             of the ratios over the repeats;
#   spectrum: --spectrum --jmax 60, 100 and 20 at 300 K on bench/molecule30.xyz,
#             water at 5 K and 300 K and with --jmax 200, a 77-atom molecule
#             (bench/molecule77.xyz, the formula of Leu-enkephalin) at
#             --jmax 30, and the distorted list against the rigid one;
#   conformers: --conformers against -a on a search of 100,000 frames of a
#             20-atom molecule (1,000 conformers, each found many times),
#             and its peak memory against -a's, there and on four times the
#             frames;
#   symmetry: -r (which finds the symmetry group) against the plain
#             constants on a 10,000-atom frame of symmetry D5;
#   Python:   rotconst.read over the ensemble against the program's -a, over
#             the small ensemble against ASE, and rotconst.constants() per
#             call against the library's own work on the same molecules,
#             and four Python threads reading at once against one read;
# then prints the ratios of the median times and rotconst's peak memory.
# Usage: bench/run.sh [NATOMS [NFRAMES [ASE_NFRAMES [THREAD_NFRAMES]]]]
#        (defaults 10000000 atoms, about 480 MB; 1000000 frames of 10-60
#        atoms, about 1.7 GB; 20000 frames for ASE; 280000 frames, about
#        480 MB, for the threads)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages "${build_packages[@]}" "${python_packages[@]}" hyperfine time python3-ase
natoms=${1:-10000000}
nframes=${2:-1000000}
ase_frames=${3:-20000}
thread_frames=${4:-280000}
repeats=${ROTCONST_BENCH_REPEAT:-3}
cpus=$(nproc)
work=${ROTCONST_BENCH_DIR:-/tmp/rotconst-bench}
mkdir -p "$work"
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target rotconst gen_xyz gen_ensemble bare_parse fgets_reader catalog_text \
  hello_static constants_loop rotconst_python >/dev/null
python=$(sed -n 's/^Python_EXECUTABLE:[A-Z]*=//p' build/CMakeCache.txt)
export PYTHONPATH="$PWD/build/python"


big="$work/random-$natoms.xyz"
[ -s "$big" ] || build/bench/gen_xyz "$natoms" >"$big"
ensemble="$work/ensemble-$nframes.xyz"
[ -s "$ensemble" ] || build/bench/gen_ensemble "$nframes" >"$ensemble"
small_ensemble="$work/ensemble-$ase_frames.xyz"
[ -s "$small_ensemble" ] || build/bench/gen_ensemble "$ase_frames" >"$small_ensemble"
ensemble_atoms=$(( $(wc -l <"$ensemble") - 2 * nframes ))
frames="$work/ensemble-$thread_frames.xyz"
[ -s "$frames" ] || build/bench/gen_ensemble "$thread_frames" >"$frames"
# The same frames in a file per CPU, for xargs -P.
split="$work/split-$thread_frames-$cpus"
if [ ! -s "$split/part00.xyz" ]; then
  mkdir -p "$split"
  awk -v n="$cpus" -v total="$thread_frames" -v dir="$split" '
    BEGIN { per = int((total + n - 1) / n); part = 0; taken = 0 }
    left == 0 { if (taken == per) { part++; taken = 0 } taken++; left = $1 + 2
                out = sprintf("%s/part%02d.xyz", dir, part) }
    { print > out; left-- }' "$frames"
fi

hyperfine -N --style basic --warmup 200 --runs 3000 --export-csv "$work/startup.csv" \
  -n static-c build/bench/hello_static \
  -n rotconst "build/rotconst examples/water.xyz 3"
hyperfine -N --style basic --warmup 1 --runs 10 --export-csv "$work/large.csv" \
  -n rotconst "build/rotconst -j1 $big" \
  -n bare-parse "build/bench/bare_parse $big $natoms" \
  -n fgets-reader "build/bench/fgets_reader $big $natoms" \
  -n all-frames "build/rotconst -j1 --all-frames $ensemble"
for ((rep = 1; rep <= repeats; rep++)); do
  hyperfine -N --style basic --warmup 2 --runs 10 --export-csv "$work/threads-$rep.csv" \
    -n wc-l-large "wc -l $big" \
    -n large-default "build/rotconst $big" \
    -n large-2cpu "taskset -c 0,1 build/rotconst $big" \
    -n large-1-2cpu "taskset -c 0,1 build/rotconst -j1 $big" \
    -n wc-l-ensemble "wc -l $frames" \
    -n ensemble-default "build/rotconst -a $frames" \
    -n ensemble-xargs "bash -c 'ls $split/*.xyz | xargs -P $cpus -n 1 build/rotconst -j1 -a'" \
    -n ensemble-2cpu "taskset -c 0,1 build/rotconst -a $frames" \
    -n ensemble-1-2cpu "taskset -c 0,1 build/rotconst -j1 -a $frames"
done
hyperfine -N --style basic --warmup 1 --runs 5 --export-csv "$work/spectrum.csv" \
  -n jmax-60 "build/rotconst -j1 --spectrum --jmax 60 bench/molecule30.xyz" \
  -n jmax-100 "build/rotconst -j1 --spectrum --jmax 100 bench/molecule30.xyz" \
  -n jmax-60-threads "build/rotconst --spectrum --jmax 60 bench/molecule30.xyz" \
  -n jmax-20 "build/rotconst -j1 --spectrum --jmax 20 bench/molecule30.xyz" \
  -n water-5k "build/rotconst -j1 --spectrum --temperature 5 examples/water.xyz" \
  -n water-300k "build/rotconst -j1 --spectrum examples/water.xyz" \
  -n water-jmax-200 "build/rotconst --spectrum --jmax 200 examples/water.xyz" \
  -n molecule77 "build/rotconst --spectrum --jmax 30 bench/molecule77.xyz" \
  -n distorted "build/rotconst -j1 --spectrum --jmax 60 --distortion DJ=0.1,DJK=0.5,DK=1,d1=-0.02,d2=-0.003,h3=0.0001 bench/molecule30.xyz"
# The list on every core: the 30-atom molecule with every level of weight 1
# and 1 D along each axis, on one thread and on all, and the text of its
# catalog lines against printf of the same fields.
m30="--spin-weights none --dipole 1,1,1 bench/molecule30.xyz"
hyperfine -N --style basic --warmup 1 --runs 5 --export-csv "$work/list-threads.csv" \
  -n jmax-60-j1 "build/rotconst -j1 --spectrum --jmax 60 $m30" \
  -n jmax-60-all "build/rotconst --spectrum --jmax 60 $m30" \
  -n jmax-150-j1 "build/rotconst -j1 --spectrum --jmax 150 $m30" \
  -n jmax-150-all "build/rotconst --spectrum --jmax 150 $m30" \
  -n jmax-auto-all "build/rotconst --spectrum $m30"
text_lines=4000000
hyperfine -N --style basic --warmup 1 --runs 5 --export-csv "$work/catalog-text.csv" \
  -n text-1 "build/bench/catalog_text $text_lines 1" \
  -n text-all "build/bench/catalog_text $text_lines $cpus" \
  -n text-printf "build/bench/catalog_text $text_lines printf"
search="$work/search-100000.xyz"
[ -s "$search" ] || build/bench/gen_ensemble 100000 1 20 search >"$search"
search4="$work/search-400000.xyz"
[ -s "$search4" ] || build/bench/gen_ensemble 400000 2 20 search >"$search4"
hyperfine -N --style basic --warmup 3 --runs 20 --export-csv "$work/conformers.csv" \
  -n all-frames "build/rotconst -a $search" \
  -n conformers "build/rotconst --conformers $search"
# A frame of 10,000 atoms with D5 symmetry: rings of five about z, each
# with its image across.
/usr/bin/python3 - "$work/d5.xyz" <<'PY'
import math, random, sys
random.seed(3)
atoms = []
for _ in range(1000):
    r, phi, z = random.uniform(1, 20), random.uniform(0, 2 * math.pi), random.uniform(-20, 20)
    s = random.choice("CH")
    for k in range(5):
        a = phi + 2 * math.pi * k / 5
        atoms += [(s, r * math.cos(a), r * math.sin(a), z), (s, r * math.cos(a), -r * math.sin(a), -z)]
with open(sys.argv[1], "w") as f:
    f.write(f"{len(atoms)}\nD5\n" + "".join("%s %.6f %.6f %.6f\n" % a for a in atoms))
PY
hyperfine -N --style basic --warmup 3 --runs 30 --export-csv "$work/symmetry.csv" \
  -n plain "build/rotconst $work/d5.xyz" -n report "build/rotconst -r $work/d5.xyz"
hyperfine -N --style basic --warmup 1 --runs 3 --export-csv "$work/ase.csv" \
  -n rotconst "build/rotconst -j1 --all-frames $small_ensemble" \
  -n ase "/usr/bin/python3 bench/ase_frames.py $small_ensemble"

hyperfine -N --style basic --warmup 1 --runs 5 --export-csv "$work/python.csv" \
  -n cli-all-frames "build/rotconst -a $ensemble" \
  -n python-read "$python bench/python_read.py $ensemble" \
  -n python-read-small "$python bench/python_read.py $small_ensemble"
read_call=$("$python" bench/python_read.py "$ensemble" 5 | cut -d' ' -f2)
python_threads=$("$python" bench/python_threads.py "$small_ensemble")
per_call_python=$("$python" bench/python_calls.py "$small_ensemble" 10000)
per_call_library=$(build/bench/constants_loop "$small_ensemble" 10000)

median() { awk -F, -v name="$2" '$1 == name { print $4 }' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
rss_kb=$(/usr/bin/time -f %M build/rotconst -j1 "$big" 2>&1 >/dev/null | tail -n 1)
limit_kb=$(( (33 * natoms + 24 * 1024 * 1024) / 1024 ))
rss_threads_kb=$(/usr/bin/time -f %M build/rotconst "$big" 2>&1 >/dev/null | tail -n 1)
rss_ensemble_kb=$(/usr/bin/time -f %M build/rotconst -a "$frames" 2>&1 >/dev/null | tail -n 1)
limit_threads_kb=$(( (33 * natoms + 64 * 1024 * 1024) / 1024 ))
# The ratio of two rows' medians in each repeat: the median and the range.
ratios() {
  for ((rep = 1; rep <= repeats; rep++)); do
    ratio "$(median "$work/threads-$rep.csv" "$1")" "$(median "$work/threads-$rep.csv" "$2")"
    echo
  done | sort -n | awk '{ r[NR] = $1 } END { printf "%.2f (%.2f-%.2f over %d runs)", r[int((NR + 1) / 2)], r[1], r[NR], NR }'
}
# Time per atom of the ensemble over time per atom of the large file.
per_atom=$(awk -v te="$(median "$work/large.csv" all-frames)" -v ne="$ensemble_atoms" \
  -v tb="$(median "$work/large.csv" rotconst)" -v nb="$natoms" \
  'BEGIN { printf "%.2f", (te / ne) / (tb / nb) }')

echo
echo "ratios of median wall times ($natoms atoms, $(du -h "$big" | cut -f1)):"
echo "  start-up, rotconst / static C program:  $(ratio "$(median "$work/startup.csv" rotconst)" "$(median "$work/startup.csv" static-c)")   (target <= 1.1)"
echo "  large file, fgets reader / rotconst:    $(ratio "$(median "$work/large.csv" fgets-reader)" "$(median "$work/large.csv" rotconst)")   (target >= 3.5)"
echo "  large file, rotconst / bare parse loop: $(ratio "$(median "$work/large.csv" rotconst)" "$(median "$work/large.csv" bare-parse)")   (target <= 1.3)"
echo "  ensemble of $nframes frames ($ensemble_atoms atoms), time per atom against the large file: $per_atom   (target <= 1.3)"
echo "  ensemble of $ase_frames frames, ASE / rotconst: $(ratio "$(median "$work/ase.csv" ase)" "$(median "$work/ase.csv" rotconst)")   (target >= 200)"
echo "threads ($cpus CPUs; $thread_frames frames, $(du -h "$frames" | cut -f1)):"
echo "  large file, default / wc -l:             $(ratios large-default wc-l-large)   (target <= 1.3, goal 1.0)"
echo "  ensemble, default / wc -l:               $(ratios ensemble-default wc-l-ensemble)   (target <= 1.5)"
echo "  ensemble, default / xargs -P $cpus -j1:       $(ratios ensemble-default ensemble-xargs)   (target <= 1.0)"
echo "  large file on 2 CPUs, default / -j1:     $(ratios large-2cpu large-1-2cpu)   (target <= 1)"
echo "  ensemble on 2 CPUs, default / -j1:       $(ratios ensemble-2cpu ensemble-1-2cpu)   (target <= 1)"
echo "spectrum of a 30-atom molecule at 300 K, one core (median seconds):"
echo "  --jmax 60:  $(median "$work/spectrum.csv" jmax-60)   (goal < 1)"
echo "  --jmax 100: $(median "$work/spectrum.csv" jmax-100)   (moonshot < 1)"
echo "  --jmax 60, default threads: $(median "$work/spectrum.csv" jmax-60-threads)"
echo "  --jmax 20:  $(median "$work/spectrum.csv" jmax-20)   (target <= 0.1)"
echo "  water -j1 at 5 K: $(median "$work/spectrum.csv" water-5k), at 300 K: $(median "$work/spectrum.csv" water-300k)"
echo "  water --jmax 200, default threads: $(median "$work/spectrum.csv" water-jmax-200)"
echo "  77 atoms, --jmax 30: $(median "$work/spectrum.csv" molecule77)   (target <= 2)"
echo "  S-reduced distortion / rigid, --jmax 60 -j1: $(ratio "$(median "$work/spectrum.csv" distorted)" "$(median "$work/spectrum.csv" jmax-60)")   (target <= 1.5)"
rss_of() { /usr/bin/time -f %M build/rotconst "$@" 2>&1 >/dev/null | tail -n 1; }
# The auto list's lines, peak memory with the default budget and with 64
# MiB (the list then partly in the temporary file), and whether the two
# lists are the same.
list_rss() {
  local name=$1
  shift
  /usr/bin/time -f %M build/rotconst "$@" 2>&1 >"$work/$name.cat" | tail -n 1
}
auto_rss=$(list_rss auto --spectrum $m30)
budget_rss=$(list_rss budget --memory-budget 64M --spectrum $m30)
auto_lines=$(wc -l <"$work/auto.cat")
same_list=$(cmp -s "$work/auto.cat" "$work/budget.cat" && echo yes || echo NO)
per_second() { awk -v n="$text_lines" -v t="$(median "$work/catalog-text.csv" "$1")" 'BEGIN { printf "%.1fM", n / t / 1e6 }'; }
echo "the line list on every core ($cpus CPUs; 30 atoms at 300 K, --spin-weights none --dipole 1,1,1):"
echo "  --jmax 60, -j1 / default: $(ratio "$(median "$work/list-threads.csv" jmax-60-j1)" "$(median "$work/list-threads.csv" jmax-60-all)")   (target >= 6)"
echo "  --jmax 150, -j1 / default: $(ratio "$(median "$work/list-threads.csv" jmax-150-j1)" "$(median "$work/list-threads.csv" jmax-150-all)")   (target >= 10)"
echo "  --jmax 60 and 150, -j1: $(median "$work/list-threads.csv" jmax-60-j1) s and $(median "$work/list-threads.csv" jmax-150-j1) s"
echo "  --jmax auto, default threads: $(median "$work/list-threads.csv" jmax-auto-all) s   (target < 3)"
echo "  --jmax auto, peak RSS: $auto_rss KiB for $auto_lines lines, limit 48 B a line + 64 MiB = $(( (48 * auto_lines) / 1024 + 65536 )) KiB; --memory-budget 64M: $budget_rss KiB, limit 131072 KiB; the same list: $same_list"
echo "  catalog text, lines a second: 1 thread $(per_second text-1), $cpus threads $(per_second text-all), printf $(per_second text-printf)"
echo "conformers, a search of 100,000 frames of 20 atoms:"
echo "  --conformers / -a: $(ratio "$(median "$work/conformers.csv" conformers)" "$(median "$work/conformers.csv" all-frames)")   (target <= 1.5)"
echo "  peak RSS, 100,000 frames: --conformers $(rss_of --conformers "$search") KiB, -a $(rss_of -a "$search") KiB; 400,000 frames: --conformers $(rss_of --conformers "$search4") KiB, -a $(rss_of -a "$search4") KiB   (flat: a run of 320 KiB a thread in memory, the rest in sorted runs of a scratch file)"
echo "symmetry of a 10,000-atom D5 frame: -r / plain: $(ratio "$(median "$work/symmetry.csv" report)" "$(median "$work/symmetry.csv" plain)")   (their difference, the search: $(awk -v a="$(median "$work/symmetry.csv" report)" -v b="$(median "$work/symmetry.csv" plain)" 'BEGIN { printf "%.3f s", a - b }'), goal < 0.1 s)"
echo "Python module:"
echo "  rotconst.read(all_frames=True), the call / rotconst -a, $nframes frames: $(ratio "$read_call" "$(median "$work/python.csv" cli-all-frames)")   (target <= 1.2)"
echo "  the same with the start of Python and numpy, whole processes:  $(ratio "$(median "$work/python.csv" python-read)" "$(median "$work/python.csv" cli-all-frames)")"
echo "  ensemble of $ase_frames frames, ASE / rotconst.read: $(ratio "$(median "$work/ase.csv" ase)" "$(median "$work/python.csv" python-read-small)")   (target >= 200)"
echo "  four Python threads reading $ase_frames frames with threads=1 at once / one read: $(echo "$python_threads" | cut -d' ' -f3)   (target well under 4)"
echo "  constants() on 10000 molecules: $per_call_python us a call, the library's work $per_call_library us, overhead $(awk -v a="$per_call_python" -v b="$per_call_library" 'BEGIN { printf "%.2f", a - b }') us   (target < 5)"
echo "peak RSS of rotconst -j1: $rss_kb KiB, limit 33 B/atom + 24 MiB = $limit_kb KiB"
echo "peak RSS of rotconst, default threads: $rss_threads_kb KiB, limit 33 B/atom + 64 MiB = $limit_threads_kb KiB"
echo "peak RSS of rotconst -a on the ensemble, default threads: $rss_ensemble_kb KiB, limit 64 MiB and its largest frame"
