// rotconst.conformers: the table of --conformers as numpy arrays.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

namespace rotconst_python {

namespace py = pybind11;

// The table of the frames of the file at `path`, a numpy array for each
// column, keyed by the names of the table's header; what is not known is
// NaN.
py::dict conformers(const py::object& path, const std::string& unit, double temperature,
                    double same_constants, double same_energy, const py::object& energy_window,
                    const py::object& match);

}  // namespace rotconst_python
