#!/usr/bin/env bash
# Builds the Debian package, lists it, unpacks it to a scratch directory and
# runs the program from there on the example. Usage: scripts/package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages "${build_packages[@]}" "${check_packages[@]}"
build=${1:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target rotconst manual_gz
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/rotconst_*_*.deb)
dpkg-deb -c "$deb"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"
for f in usr/bin/rotconst usr/share/man/man1/rotconst.1.gz usr/share/doc/rotconst/README.md; do
  [ -e "$scratch/$f" ] || { echo "not in the package: $f" >&2; exit 1; }
done
line=$("$scratch/usr/bin/rotconst" examples/water.xyz)
[ "$line" = "  798.278561  438.723079  283.122687" ] || { echo "unpacked rotconst printed '$line'" >&2; exit 1; }
echo "package $(basename "$deb"): unpacked rotconst prints the water line"
