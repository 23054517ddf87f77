// The Python arguments of the module, as the rotor library takes them:
// numpy arrays and sequences made into the library's caller-owned arrays.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "rotor/frame.h"
#include "rotor/units.h"
#include "rotor/worker_pool.h"

namespace rotconst_python {

namespace py = pybind11;

// Doubles in C order from anything numpy makes an array of real numbers:
// complex numbers and booleans are refused with TypeError, as numbers they
// are not; what is no array of numbers is ValueError(`what`).
using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
Doubles real_array(const py::object& value, const char* what);

// Positions as the library takes them: C order, three doubles per atom.
using Positions = Doubles;

// A molecule from (symbols, positions, masses): n symbol fields, or None
// with masses; anything numpy makes an (n, 3) float array of; n masses in u
// or None. Checked as the reader checks a file's atoms.
struct Atoms {
  Positions positions;
  std::vector<double> masses;
  std::int32_t natoms = 0;
  const double* coords() const { return positions.data(); }
  // The molecule as the library's computations take it; it views these
  // arrays.
  rotor::Frame frame() const { return rotor::atoms_frame(masses.data(), coords(), natoms); }
};
Atoms atoms_of(const py::object& symbols, const py::object& positions, const py::object& masses);

// A path as open() takes it (str, bytes or os.PathLike), as the file
// system names it: bytes stay bytes, a str is encoded as os.fsencode does.
// ValueError("embedded null byte") for a NUL, as open() says.
std::string path_of(const py::object& path);

// "GHz", "MHz" or "cm-1", in any case, as -u takes them.
rotor::Unit unit_of(const std::string& name);

// Three rotational constants, A >= B >= C > 0 (inf for a zero moment).
std::array<double, 3> constants_of(const py::object& constants);

// Three doubles as a new array of shape (3,).
py::array_t<double> triple(const double* values);

// A whole number (an int, or anything with __index__ such as numpy's
// integers, but not a bool) in [low, high], or nullopt.
std::optional<long long> whole_number(const py::object& value, long long low, long long high);

// The library's thread count for None (its default) or a count from 0 to
// rotor::max_threads, 0 for one per usable CPU, as -j takes it.
std::int32_t threads_of(const py::object& threads, std::int32_t none);

}  // namespace rotconst_python
