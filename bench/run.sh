#!/usr/bin/env bash
# Builds everything and times rotconst against its baselines with hyperfine:
#   start-up: rotconst on the water example against a static C program that
#             prints one line;
#   large file: rotconst on a generated geometry against a bare parse loop and
#             a line-by-line fgets/strtok_r/strtod reader;
#   ensemble: --all-frames on a generated ensemble, in atoms per second
#             against the large file, and against ASE (ase.io.iread and
#             get_moments_of_inertia) on a smaller ensemble;
#   threads:  one thread (-j1) against the default (one per CPU for these
#             files) and against two CPUs (taskset), and the large file
#             against wc -l;
#   spectrum: --spectrum --jmax 60 and 100 at 300 K on bench/molecule30.xyz;
#   Python:   rotconst.read over the ensemble against the program's -a, over
#             the small ensemble against ASE, and rotconst.constants() per
#             call against the library's own work on the same molecules;
# then prints the ratios of the median times and rotconst's peak memory.
# Usage: bench/run.sh [NATOMS [NFRAMES [ASE_NFRAMES]]]
#        (defaults 10000000 atoms, about 480 MB; 1000000 frames of 10-60
#        atoms, about 1.7 GB; 20000 frames for ASE)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages "${build_packages[@]}" "${python_packages[@]}" hyperfine time python3-ase
natoms=${1:-10000000}
nframes=${2:-1000000}
ase_frames=${3:-20000}
work=${ROTCONST_BENCH_DIR:-/tmp/rotconst-bench}
mkdir -p "$work"
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target rotconst gen_xyz gen_ensemble bare_parse fgets_reader \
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

hyperfine -N --style basic --warmup 200 --runs 3000 --export-csv "$work/startup.csv" \
  -n static-c build/bench/hello_static \
  -n rotconst "build/rotconst examples/water.xyz 3"
hyperfine -N --style basic --warmup 1 --runs 10 --export-csv "$work/large.csv" \
  -n rotconst "build/rotconst -j1 $big" \
  -n bare-parse "build/bench/bare_parse $big $natoms" \
  -n fgets-reader "build/bench/fgets_reader $big $natoms" \
  -n all-frames "build/rotconst -j1 --all-frames $ensemble"
hyperfine -N --style basic --warmup 2 --runs 10 --export-csv "$work/threads.csv" \
  -n wc-l "wc -l $big" \
  -n large-default "build/rotconst $big" \
  -n large-2cpu "taskset -c 0,1 build/rotconst $big" \
  -n large-1 "build/rotconst -j1 $big" \
  -n ensemble-default "build/rotconst -a $ensemble" \
  -n ensemble-2cpu "taskset -c 0,1 build/rotconst -a $ensemble" \
  -n ensemble-1 "build/rotconst -j1 -a $ensemble"
hyperfine -N --style basic --warmup 1 --runs 5 --export-csv "$work/spectrum.csv" \
  -n jmax-60 "build/rotconst -j1 --spectrum --jmax 60 bench/molecule30.xyz" \
  -n jmax-100 "build/rotconst -j1 --spectrum --jmax 100 bench/molecule30.xyz" \
  -n jmax-60-threads "build/rotconst --spectrum --jmax 60 bench/molecule30.xyz"
hyperfine -N --style basic --warmup 1 --runs 3 --export-csv "$work/ase.csv" \
  -n rotconst "build/rotconst -j1 --all-frames $small_ensemble" \
  -n ase "/usr/bin/python3 bench/ase_frames.py $small_ensemble"

hyperfine -N --style basic --warmup 1 --runs 5 --export-csv "$work/python.csv" \
  -n cli-all-frames "build/rotconst -a $ensemble" \
  -n python-read "$python bench/python_read.py $ensemble" \
  -n python-read-small "$python bench/python_read.py $small_ensemble"
read_call=$("$python" bench/python_read.py "$ensemble" 5 | cut -d' ' -f2)
per_call_python=$("$python" bench/python_calls.py "$small_ensemble" 10000)
per_call_library=$(build/bench/constants_loop "$small_ensemble" 10000)

median() { awk -F, -v name="$2" '$1 == name { print $4 }' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
rss_kb=$(/usr/bin/time -f %M build/rotconst -j1 "$big" 2>&1 >/dev/null | tail -n 1)
limit_kb=$(( (33 * natoms + 24 * 1024 * 1024) / 1024 ))
rss_threads_kb=$(/usr/bin/time -f %M build/rotconst "$big" 2>&1 >/dev/null | tail -n 1)
limit_threads_kb=$(( (33 * natoms + 64 * 1024 * 1024) / 1024 ))
t() { median "$work/threads.csv" "$1"; }
# Time per atom of the ensemble over time per atom of the large file.
per_atom=$(awk -v te="$(median "$work/large.csv" all-frames)" -v ne="$ensemble_atoms" \
  -v tb="$(median "$work/large.csv" rotconst)" -v nb="$natoms" \
  'BEGIN { printf "%.2f", (te / ne) / (tb / nb) }')

echo
echo "ratios of median wall times ($natoms atoms, $(du -h "$big" | cut -f1)):"
echo "  start-up, rotconst / static C program:  $(ratio "$(median "$work/startup.csv" rotconst)" "$(median "$work/startup.csv" static-c)")   (target <= 1.2)"
echo "  large file, fgets reader / rotconst:    $(ratio "$(median "$work/large.csv" fgets-reader)" "$(median "$work/large.csv" rotconst)")   (target >= 3.5)"
echo "  large file, rotconst / bare parse loop: $(ratio "$(median "$work/large.csv" rotconst)" "$(median "$work/large.csv" bare-parse)")   (target <= 1.3)"
echo "  ensemble of $nframes frames ($ensemble_atoms atoms), time per atom against the large file: $per_atom   (target <= 1.3)"
echo "  ensemble of $ase_frames frames, ASE / rotconst: $(ratio "$(median "$work/ase.csv" ase)" "$(median "$work/ase.csv" rotconst)")   (target >= 200)"
echo "threads ($(nproc) CPUs):"
echo "  large file, default threads / wc -l:    $(ratio "$(t large-default)" "$(t wc-l)")   (target <= 2.5)"
echo "  ensemble, -j1 / default threads:        $(ratio "$(t ensemble-1)" "$(t ensemble-default)")   (target >= 5)"
echo "  large file on 2 CPUs, -j1 / threads:    $(ratio "$(t large-1)" "$(t large-2cpu)")   (target >= 1)"
echo "  ensemble on 2 CPUs, -j1 / threads:      $(ratio "$(t ensemble-1)" "$(t ensemble-2cpu)")   (target >= 1)"
echo "spectrum of a 30-atom molecule at 300 K, one core (median seconds):"
echo "  --jmax 60:  $(median "$work/spectrum.csv" jmax-60)   (goal < 1)"
echo "  --jmax 100: $(median "$work/spectrum.csv" jmax-100)   (moonshot < 1)"
echo "  --jmax 60, default threads: $(median "$work/spectrum.csv" jmax-60-threads)"
echo "Python module:"
echo "  rotconst.read(all_frames=True), the call / rotconst -a, $nframes frames: $(ratio "$read_call" "$(median "$work/python.csv" cli-all-frames)")   (target <= 1.2)"
echo "  the same with the start of Python and numpy, whole processes:  $(ratio "$(median "$work/python.csv" python-read)" "$(median "$work/python.csv" cli-all-frames)")"
echo "  ensemble of $ase_frames frames, ASE / rotconst.read: $(ratio "$(median "$work/ase.csv" ase)" "$(median "$work/python.csv" python-read-small)")   (target >= 200)"
echo "  constants() on 10000 molecules: $per_call_python us a call, the library's work $per_call_library us, overhead $(awk -v a="$per_call_python" -v b="$per_call_library" 'BEGIN { printf "%.2f", a - b }') us   (target < 5)"
echo "peak RSS of rotconst -j1: $rss_kb KiB, limit 33 B/atom + 24 MiB = $limit_kb KiB"
echo "peak RSS of rotconst, default threads: $rss_threads_kb KiB, limit 33 B/atom + 64 MiB = $limit_threads_kb KiB"
