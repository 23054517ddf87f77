# Sourced by the other scripts: makes sure the Debian packages the build
# needs are present, installing them when run as root, or naming the command.
# Usage: need_packages PACKAGE...
need_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "installing: ${missing[*]}" >&2
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "missing packages; run: sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

build_packages=(cmake g++ make lld liblapack-dev libblas-dev libgtest-dev libgmock-dev)
# What the manual, package and picture checks of the test suite use.
check_packages=(man-db mandoc dpkg-dev python3)
# The Python module, its tests and its package.
python_packages=(python3-dev python3-numpy pybind11-dev python3-pytest)
