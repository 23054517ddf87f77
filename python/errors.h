// The library's errors as Python exceptions.
#pragma once

#include <pybind11/pybind11.h>

namespace rotconst_python {

// rotor::Error becomes OSError (the subclass its errno names, such as
// FileNotFoundError) when a file could not be opened or read, and
// ValueError otherwise, with the library's one-line message.
void register_errors();

}  // namespace rotconst_python
