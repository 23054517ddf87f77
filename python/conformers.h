// rotconst.conformers: the table of --conformers as numpy arrays.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

#include "rotor/conformers.h"

namespace rotconst_python {

namespace py = pybind11;

// The settings of the table, each refused with ValueError as the program
// refuses it; energy_window in kJ/mol and match (A, B, C in MHz) or None.
rotor::ConformerSettings settings_of(double temperature, double same_constants, double same_energy,
                                     const py::object& energy_window, const py::object& match);

// The table of the frames of the file at `path`, a numpy array for each
// column, keyed by the names of the table's header; what is not known is
// NaN.
py::dict conformers(const py::object& path, const std::string& unit, double temperature,
                    double same_constants, double same_energy, const py::object& energy_window,
                    const py::object& match);

}  // namespace rotconst_python
