#!/usr/bin/env bash
# Builds the libFuzzer target with clang and runs it, seeded from the test
# fixtures and examples. Fails on any finding; the input is left in the build
# directory as crash-*, leak-*, timeout-* or oom-*.
# Usage: fuzz/run.sh [SECONDS]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages "${build_packages[@]}" clang libclang-rt-14-dev
seconds=${1:-60}
build=${ROTCONST_FUZZ_BUILD:-build-fuzz}
CXX=clang++ CC=clang cmake -S . -B "$build" -DROTCONST_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_xyz >/dev/null

# Each seed five ways (flags in byte 0, see fuzz_xyz.cpp): the count from the
# file; a count of 3 given (then the count as 4 bytes little-endian); every
# frame from memory; every frame through a memfd in 5-byte blocks; every
# frame on three threads in chunks of a few bytes.
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds" "$build/corpus"
# The XYZ fixtures only: the quantum-chemistry ones have a folder of their
# own, and the fuzzed reader is the XYZ one.
for f in tests/fixtures/*.xyz examples/*.xyz; do
  name=$(basename "$f")
  { printf '\0'; cat "$f"; } >"$seeds/file-$name"
  { printf '\1\3\0\0\0'; cat "$f"; } >"$seeds/count-$name"
  { printf '\2'; cat "$f"; } >"$seeds/frames-$name"
  { printf '\46'; cat "$f"; } >"$seeds/blocks-$name"
  { printf '\76'; cat "$f"; } >"$seeds/threads-$name"
done
cp fuzz/regressions/* "$seeds/" 2>/dev/null || true

"$build/fuzz/fuzz_xyz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$build/" "$build/corpus" "$seeds"
