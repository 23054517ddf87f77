#include <cstddef>
#include <cstdio>

#include "rotor/rotor.h"

namespace rotor {

void print_double_array(const double* values, std::int32_t count) {
  for (std::int32_t k = 0; k < count; ++k) {
    // "%12f" of a double is at most 317 characters (DBL_MAX has 309 digits).
    char field[320];
    std::snprintf(field, sizeof field, "%12f", values[k]);
    // A field with no leading blank fills its twelve columns or more.
    if (k > 0 && field[0] != ' ') {
      std::fputc(' ', stdout);
    }
    std::fputs(field, stdout);
  }
}

void print_double_matrix(const double* values, std::int32_t nrows, std::int32_t ncols) {
  for (std::int32_t i = 0; i < nrows; ++i) {
    for (std::int32_t j = 0; j < ncols; ++j) {
      std::printf("%f ", values[static_cast<std::ptrdiff_t>(i) * ncols + j]);
    }
    std::fputc('\n', stdout);
  }
}

void print_char_array(const char* data, std::int32_t count) {
  if (count > 0) {
    std::fwrite(data, 1, static_cast<std::size_t>(count), stdout);
  }
}

}  // namespace rotor
