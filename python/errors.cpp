#include "python/errors.h"

#include "rotor/error.h"

namespace rotconst_python {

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

}  // namespace rotconst_python
