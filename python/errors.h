// The library's errors as Python exceptions, and Ctrl-C in its long calls.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "rotor/worker_pool.h"

namespace rotconst_python {

// rotor::Error becomes OSError (the subclass its errno names, such as
// FileNotFoundError) when a file could not be opened or read, and
// ValueError otherwise, with the library's one-line message.
void register_errors();

// For a call that runs with the GIL released: looks, every few tens of
// milliseconds, for a signal Python has caught, such as the SIGINT of
// Ctrl-C, and runs its handler; the exception the handler raises
// (KeyboardInterrupt) stops the call and reaches Python.
rotor::Interrupt signal_check();

// Each of the library's warnings as a RuntimeWarning.
void warn(const std::vector<std::string>& warnings);

}  // namespace rotconst_python
