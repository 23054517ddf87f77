#!/usr/bin/env bash
# Builds the Debian packages, lists them, unpacks them to a scratch directory
# and runs the program, and the Python module when it is built, from there on
# the example. Usage: scripts/package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages "${build_packages[@]}" "${check_packages[@]}" "${python_packages[@]}"
build=${1:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target rotconst manual_gz
with_python=$(cmake --build "$build" --target help | grep -cw rotconst_python >/dev/null && echo yes || echo no)
[ "$with_python" = yes ] && cmake --build "$build" -j "$(nproc)" --target rotconst_python
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
water="  798.278561  438.723079  283.122687"

deb=$(ls "$build"/rotconst_*_*.deb)
dpkg-deb -c "$deb"
dpkg-deb -x "$deb" "$scratch"
for f in usr/bin/rotconst usr/share/man/man1/rotconst.1.gz usr/share/doc/rotconst/README.md; do
  [ -e "$scratch/$f" ] || { echo "not in the package: $f" >&2; exit 1; }
done
if dpkg-deb -f "$deb" Depends | grep -q .; then
  echo "rotconst depends on something: $(dpkg-deb -f "$deb" Depends)" >&2
  exit 1
fi
line=$("$scratch/usr/bin/rotconst" examples/water.xyz)
[ "$line" = "$water" ] || { echo "unpacked rotconst printed '$line'" >&2; exit 1; }
echo "package $(basename "$deb"): unpacked rotconst prints the water line"

[ "$with_python" = yes ] || { echo "no Python module built, so no python3-rotconst" >&2; exit 1; }
deb=$(ls "$build"/python3-rotconst_*_*.deb)
dpkg-deb -c "$deb"
depends=$(dpkg-deb -f "$deb" Depends)
for d in python3 python3-numpy; do
  [[ ", $depends," == *", $d"[\ ,]* ]] || { echo "python3-rotconst does not depend on $d" >&2; exit 1; }
done
dpkg-deb -x "$deb" "$scratch"
site="$scratch/usr/lib/python3/dist-packages"
python=$(sed -n 's/^Python_EXECUTABLE:[A-Z]*=//p' "$build/CMakeCache.txt")
example="$PWD/examples/water.xyz"
line=$(cd "$scratch" && PYTHONPATH="$site" "$python" -c '
import sys, rotconst
print("%12f%12f%12f" % tuple(rotconst.read(sys.argv[1])[0]))' "$example")
[ "$line" = "$water" ] || { echo "unpacked module gave '$line'" >&2; exit 1; }
echo "package $(basename "$deb"): the unpacked module reads the water line"
