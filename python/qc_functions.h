// The outputs of quantum-chemistry programs and the quartic constants of a
// Hessian, for Python.
#pragma once

#include <pybind11/pybind11.h>

namespace rotconst_python {

// read_output and quartic_constants.
void define_qc_functions(pybind11::module_& m);

}  // namespace rotconst_python
