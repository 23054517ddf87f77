#!/usr/bin/env bash
# Builds everything and times rotconst against its baselines with hyperfine:
#   start-up: rotconst on the water example against a static C program that
#             prints one line;
#   large file: rotconst on a generated geometry against a bare parse loop and
#             a line-by-line fgets/strtok_r/strtod reader;
# then prints the ratios of the median times and rotconst's peak memory.
# Usage: bench/run.sh [NATOMS]   (default 10000000, about 480 MB of text)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages "${build_packages[@]}" hyperfine time
natoms=${1:-10000000}
work=${ROTCONST_BENCH_DIR:-/tmp/rotconst-bench}
mkdir -p "$work"
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target rotconst gen_xyz bare_parse fgets_reader hello_static >/dev/null

big="$work/random-$natoms.xyz"
[ -s "$big" ] || build/bench/gen_xyz "$natoms" >"$big"

hyperfine -N --style basic --warmup 200 --runs 3000 --export-csv "$work/startup.csv" \
  -n static-c build/bench/hello_static \
  -n rotconst "build/rotconst examples/water.xyz 3"
hyperfine -N --style basic --warmup 1 --runs 10 --export-csv "$work/large.csv" \
  -n rotconst "build/rotconst $big" \
  -n bare-parse "build/bench/bare_parse $big $natoms" \
  -n fgets-reader "build/bench/fgets_reader $big $natoms"

median() { awk -F, -v name="$2" '$1 == name { print $4 }' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
rss_kb=$(/usr/bin/time -f %M build/rotconst "$big" 2>&1 >/dev/null | tail -n 1)
limit_kb=$(( (33 * natoms + 24 * 1024 * 1024) / 1024 ))

echo
echo "ratios of median wall times ($natoms atoms, $(du -h "$big" | cut -f1)):"
echo "  start-up, rotconst / static C program:  $(ratio "$(median "$work/startup.csv" rotconst)" "$(median "$work/startup.csv" static-c)")   (target <= 1.2)"
echo "  large file, fgets reader / rotconst:    $(ratio "$(median "$work/large.csv" fgets-reader)" "$(median "$work/large.csv" rotconst)")   (target >= 3.5)"
echo "  large file, rotconst / bare parse loop: $(ratio "$(median "$work/large.csv" rotconst)" "$(median "$work/large.csv" bare-parse)")   (target <= 1.3)"
echo "peak RSS of rotconst: $rss_kb KiB, limit 33 B/atom + 24 MiB = $limit_kb KiB"
