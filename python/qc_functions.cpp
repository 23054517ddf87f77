#include "python/qc_functions.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "python/arguments.h"
#include "python/errors.h"
#include "rotor/elements.h"
#include "rotor/frame.h"
#include "rotor/qc_output.h"
#include "rotor/quartic_constants.h"

namespace py = pybind11;
using namespace py::literals;

namespace rotconst_python {
namespace {

py::object array_or_none(const std::vector<double>& values, std::vector<py::ssize_t> shape) {
  if (values.empty()) {
    return py::none();
  }
  py::array_t<double> out(shape);
  std::memcpy(out.mutable_data(), values.data(), values.size() * sizeof(double));
  return out;
}

// The format of the file, by its first bytes, unless `format` names one.
rotor::QcFormat format_of(const std::string& file, const py::object& format) {
  if (!format.is_none()) {
    const std::optional<rotor::QcFormat> named = rotor::parse_qc_format(format.cast<std::string>());
    if (!named) {
      throw py::value_error("format must be xyz, gaussian, fchk, orca, orca-hess or xtb-hessian");
    }
    return *named;
  }
  std::FILE* in = std::fopen(file.c_str(), "rb");
  char head[4096];
  std::size_t got = 0;
  if (in != nullptr) {
    got = std::fread(head, 1, sizeof head, in);
    std::fclose(in);
  }
  return rotor::detect_format(std::string_view(head, got));
}

py::dict read_output(const py::object& path, const py::object& format) {
  const std::string file = path_of(path);
  const rotor::QcFormat f = format_of(file, format);
  if (f == rotor::QcFormat::xyz) {
    throw py::value_error(
        "read_output reads the output of a quantum-chemistry program; "
        "read an XYZ file with read");
  }
  rotor::QcFrame last;
  {
    py::gil_scoped_release unlocked;
    rotor::read_qc_output(file, f, false, [&last](const rotor::QcFrame& frame) { last = frame; });
  }
  const auto n = static_cast<py::ssize_t>(last.natoms());
  py::dict out;
  if (last.elements.empty()) {
    out["symbols"] = py::none();
  } else {
    py::list symbols;
    for (const std::uint8_t z : last.elements) {
      symbols.append(rotor::element_symbol(z));
    }
    out["symbols"] = symbols;
  }
  out["positions"] = array_or_none(last.positions, {n, 3});
  out["masses"] = array_or_none(last.file_masses, {n});
  out["dipole"] = last.dipole ? py::cast(*last.dipole) : py::none();
  out["energy"] = last.energy ? py::cast(*last.energy) : py::none();
  out["hessian"] = array_or_none(last.hessian, {3 * n, 3 * n});
  return out;
}

py::dict constants_dict(const char* const* names, const double* values, int count) {
  py::dict d;
  for (int k = 0; k < count; ++k) {
    d[names[k]] = values[k];
  }
  return d;
}

py::dict quartic_constants(const py::object& symbols, const py::object& positions,
                           const py::object& hessian, const py::object& masses) {
  const Atoms atoms = atoms_of(symbols, positions, masses);
  const Doubles h = real_array(hessian, "hessian must be a (3n, 3n) array of numbers");
  const auto dim = static_cast<py::ssize_t>(3 * atoms.natoms);
  if (h.ndim() != 2 || h.shape(0) != dim || h.shape(1) != dim) {
    throw py::value_error("hessian must be a (3n, 3n) array, n the atoms of positions");
  }
  rotor::Frame frame = atoms.frame();
  frame.hessian = {h.data(), static_cast<std::size_t>(dim * dim)};
  rotor::QuarticConstants q;
  {
    py::gil_scoped_release unlocked;
    q = rotor::quartic_constants(frame);
  }
  warn(q.warnings);
  static const char* const a_names[] = {"DJ", "DJK", "DK", "dJ", "dK"};
  static const char* const s_names[] = {"DJ", "DJK", "DK", "d1", "d2"};
  static const char* const t_names[] = {"DJ", "DJK", "DK"};
  py::dict out;
  out["wavenumbers"] =
      py::array_t<double>(static_cast<py::ssize_t>(q.wavenumbers.size()), q.wavenumbers.data());
  const double a[] = {q.a.dj, q.a.djk, q.a.dk, q.a.sj, q.a.sk};
  const double s[] = {q.s.dj, q.s.djk, q.s.dk, q.s.sj, q.s.sk};
  out["A"] = q.has_a ? py::object(constants_dict(a_names, a, 5)) : py::none();
  out["S"] = q.linear ? py::none() : py::object(constants_dict(s_names, s, 5));
  if (q.symmetric) {
    const double t[] = {q.symmetric->dj, q.symmetric->djk, q.symmetric->dk};
    out["symmetric"] = constants_dict(t_names, t, 3);
  } else {
    out["symmetric"] = py::none();
  }
  out["linear"] = q.linear ? py::object(py::dict("D"_a = q.linear->dj)) : py::none();
  return out;
}

}  // namespace

void define_qc_functions(py::module_& m) {
  m.def("read_output", &read_output, "path"_a, py::kw_only(), "format"_a = py::none(),
        "The last geometry of the output of a quantum-chemistry program (a Gaussian log or "
        ".fchk, an ORCA output or .hess, xtb's hessian) and what it gives with it: a dict of "
        "symbols, positions (n, 3) in angstrom, masses (the file's own, u), dipole (D), "
        "energy (hartree) and hessian (3n, 3n) in hartree/bohr^2, all along the same axes; "
        "each None when the file lacks it.\n\nformat: xyz, gaussian, fchk, orca, orca-hess "
        "or xtb-hessian; by default told by the file's first lines.");
  m.def("quartic_constants", &quartic_constants, "symbols"_a, "positions"_a, "hessian"_a,
        py::kw_only(), "masses"_a = py::none(),
        "The quartic distortion constants of a harmonic force field, in kHz: a dict of "
        "wavenumbers (cm-1, highest first, imaginary ones last and negative), A and S "
        "(Watson's reductions in I^r, dicts of DJ DJK DK dJ dK and DJ DJK DK d1 d2; A None "
        "for a prolate symmetric top), symmetric (DJ DJK DK about the unique axis of a "
        "symmetric top, else None) and linear ({'D': ...} for a linear molecule, else "
        "None).\n\nhessian: (3n, 3n), hartree/bohr^2, along the axes of positions. masses: "
        "n masses in u, replacing those of the symbols. A mode beyond 20i cm-1 raises "
        "ValueError; softer ones warn.");
}

}  // namespace rotconst_python
