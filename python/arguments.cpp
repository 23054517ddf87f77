#include "python/arguments.h"

#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "rotor/elements.h"
#include "rotor/error.h"
#include "rotor/molecule.h"
#include "rotor/rotor_type.h"

namespace rotconst_python {
namespace {

// A numpy conversion's own error, which may be a TypeError, made the
// ValueError that every bad argument of the module raises.
template <typename Array>
Array as_array(const py::object& value, const char* what) {
  try {
    return Array(value);
  } catch (const py::error_already_set& e) {
    if (e.matches(PyExc_TypeError) || e.matches(PyExc_ValueError)) {
      throw py::value_error(std::string(what) + ": " + e.what());
    }
    throw;
  }
}

}  // namespace

Doubles real_array(const py::object& value, const char* what) {
  py::object array;
  try {
    array = py::module_::import("numpy").attr("asarray")(value);
  } catch (const py::error_already_set& e) {
    if (e.matches(PyExc_TypeError) || e.matches(PyExc_ValueError)) {
      throw py::value_error(std::string(what) + ": " + e.what());
    }
    throw;
  }
  const std::string kind = array.attr("dtype").attr("kind").cast<std::string>();
  if (kind == "c" || kind == "b") {
    // The argument's name is the first word of what is said of it.
    const std::string_view name(what, std::strcspn(what, " "));
    throw py::type_error(std::string(name) + " must be real numbers, not " +
                         (kind == "c" ? "complex ones" : "booleans"));
  }
  return as_array<Doubles>(array, what);
}

namespace {

std::int32_t atom_count(py::ssize_t n) {
  if (n > std::numeric_limits<std::int32_t>::max()) {
    throw py::value_error("a molecule has at most 2147483647 atoms");
  }
  return static_cast<std::int32_t>(n);
}

}  // namespace

Atoms atoms_of(const py::object& symbols, const py::object& positions, const py::object& masses) {
  Atoms atoms;
  atoms.positions = real_array(positions, "positions must be an (n, 3) array of numbers");
  const Positions& p = atoms.positions;
  if (p.ndim() != 2 || p.shape(1) != 3) {
    std::string shape;
    for (py::ssize_t d = 0; d < p.ndim(); ++d) {
      shape += (d > 0 ? ", " : "") + std::to_string(p.shape(d));
    }
    throw py::value_error("positions must be an (n, 3) array, got shape (" + shape +
                          (p.ndim() == 1 ? ",)" : ")"));
  }
  atoms.natoms = atom_count(p.shape(0));
  const auto n = static_cast<std::size_t>(atoms.natoms);
  atoms.masses.resize(n);
  if (!masses.is_none()) {
    const Doubles m = real_array(masses, "masses must be a sequence of numbers in u");
    if (m.ndim() != 1 || static_cast<std::size_t>(m.shape(0)) != n) {
      throw py::value_error("masses must have one entry per row of positions, " +
                            std::to_string(n));
    }
    if (n > 0) {
      std::memcpy(atoms.masses.data(), m.data(), n * sizeof(double));
    }
  } else if (symbols.is_none()) {
    throw py::value_error("symbols may be None only when masses are given");
  }
  if (!symbols.is_none() && masses.is_none()) {
    if (py::isinstance<py::str>(symbols) || py::isinstance<py::bytes>(symbols) ||
        !py::isinstance<py::sequence>(symbols)) {
      throw py::value_error("symbols must be a sequence of strings, one per atom");
    }
    // A list or tuple as it is, anything else made one; its strings' UTF-8
    // is held by the strings themselves, so nothing is copied.
    const auto seq = py::reinterpret_steal<py::object>(
        PySequence_Fast(symbols.ptr(), "symbols must be a sequence of strings, one per atom"));
    if (!seq) {
      throw py::error_already_set();
    }
    const auto size = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(seq.ptr()));
    if (size != n) {
      throw py::value_error("symbols has " + std::to_string(size) + " entries and positions " +
                            std::to_string(n) + " rows");
    }
    PyObject** items = PySequence_Fast_ITEMS(seq.ptr());
    std::vector<std::string_view> fields(n);
    for (std::size_t k = 0; k < n; ++k) {
      if (!PyUnicode_Check(items[k])) {
        throw py::value_error("symbols must be strings, got " +
                              std::string(Py_TYPE(items[k])->tp_name) + " for atom " +
                              std::to_string(k + 1));
      }
      Py_ssize_t length = 0;
      const char* text = PyUnicode_AsUTF8AndSize(items[k], &length);
      if (text == nullptr) {
        throw py::error_already_set();
      }
      fields[k] = std::string_view(text, static_cast<std::size_t>(length));
    }
    rotor::symbol_masses(fields.data(), atoms.natoms, atoms.masses.data());
  }
  rotor::check_atoms(atoms.frame());
  return atoms;
}

rotor::Unit unit_of(const std::string& name) {
  if (const std::optional<rotor::Unit> unit = rotor::parse_unit(name)) {
    return *unit;
  }
  throw py::value_error("unit must be GHz, MHz or cm-1, " + rotor::quote(name));
}

std::array<double, 3> constants_of(const py::object& constants) {
  const auto a = as_array<py::array_t<double, py::array::c_style | py::array::forcecast>>(
      constants, "constants must be three numbers A >= B >= C");
  if (a.ndim() != 1 || a.shape(0) != 3) {
    throw py::value_error("constants must be three numbers A >= B >= C");
  }
  const std::array<double, 3> abc{a.data()[0], a.data()[1], a.data()[2]};
  rotor::check_constants(abc.data());
  return abc;
}

py::array_t<double> triple(const double* values) {
  py::array_t<double> out(3);
  std::memcpy(out.mutable_data(), values, 3 * sizeof(double));
  return out;
}

std::optional<long long> whole_number(const py::object& value, long long low, long long high) {
  if (py::isinstance<py::bool_>(value) || !PyIndex_Check(value.ptr())) {
    return std::nullopt;
  }
  int overflow = 0;
  const auto index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  const long long n = index ? PyLong_AsLongLongAndOverflow(index.ptr(), &overflow) : -1;
  if (!index || overflow != 0 || PyErr_Occurred() != nullptr) {
    PyErr_Clear();
    return std::nullopt;
  }
  if (n < low || n > high) {
    return std::nullopt;
  }
  return n;
}

std::int32_t threads_of(const py::object& threads, std::int32_t none) {
  if (threads.is_none()) {
    return none;
  }
  const std::optional<long long> n = whole_number(threads, 0, rotor::max_threads);
  if (!n) {
    throw py::value_error("threads must be None or from 0 to " +
                          std::to_string(rotor::max_threads) + ", 0 for one per usable CPU");
  }
  return static_cast<std::int32_t>(*n);
}

std::string path_of(const py::object& path) {
  const py::object name = py::module_::import("os").attr("fspath")(path);
  const std::string file =
      py::isinstance<py::bytes>(name)
          ? name.cast<std::string>()
          : py::module_::import("os").attr("fsencode")(name).cast<std::string>();
  if (file.find('\0') != std::string::npos) {
    throw py::value_error("embedded null byte");
  }
  return file;
}

}  // namespace rotconst_python
