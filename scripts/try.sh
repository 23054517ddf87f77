#!/usr/bin/env bash
# Builds rotconst and runs it on the example water geometry.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages "${build_packages[@]}"
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target rotconst >/dev/null
build/rotconst examples/water.xyz
