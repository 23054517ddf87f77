/*
 * Carries trouble between the library and Python: library errors and warnings become Python ones,
 * and a caught signal unwinds the running library call as a C++ exception. signal_check's closure
 * and warn both report through pybind11's error_already_set.
 */
#include "python/errors.h"

#include <chrono>

#include "rotor/error.h"

namespace rotconst_python {

namespace {

// Taking the GIL costs microseconds; a person waits a fifth of a second.
constexpr auto between_looks = std::chrono::milliseconds(20);

}  // namespace

rotor::Interrupt signal_check() {
  return [last = std::chrono::steady_clock::now()]() mutable {
    const auto now = std::chrono::steady_clock::now();
    if (now - last < between_looks) {
      return;
    }
    last = now;
    const pybind11::gil_scoped_acquire locked;
    if (PyErr_CheckSignals() != 0) {
      // Thrown while locked still holds the GIL, which fetching the pending Python error needs.
      throw pybind11::error_already_set();
    }
  };
}

void register_errors() {
  pybind11::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) {
        std::rethrow_exception(p);
      }
    } catch (const rotor::Error& e) {
      if (e.system_error() != 0) {
        // OSError(errno, text) is made the subclass the errno names.
        PyObject* args = Py_BuildValue("(is)", e.system_error(), e.what());
        if (args != nullptr) {
          PyErr_SetObject(PyExc_OSError, args);
          Py_DECREF(args);
        }
      } else {
        PyErr_SetString(PyExc_ValueError, e.what());
      }
    }
  });
}

void warn(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) {
    // Nonzero means a filter turned the warning into an exception; the warnings after it are not
    // issued.
    if (PyErr_WarnEx(PyExc_RuntimeWarning, warning.c_str(), 1) != 0) {
      throw pybind11::error_already_set();
    }
  }
}

}  // namespace rotconst_python
