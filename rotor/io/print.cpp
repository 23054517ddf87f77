#include <cstddef>
#include <cstdio>
#include <string>

#include "rotor/io/fixed.h"
#include "rotor/print.h"

namespace rotor {
namespace {

// The fields as `write(text, length)` is given them, each as "%12f" writes
// it (through to_chars: several times faster than printf, which counts when
// a trajectory prints a line per frame).
template <typename Write>
void write_fields(const double* values, std::int32_t count, bool after_text, Write write) {
  for (std::int32_t k = 0; k < count; ++k) {
    char field[detail::fixed_capacity + 1];
    field[0] = ' ';
    const std::size_t length = detail::format_fixed(values[k], 12, 6, field + 1);
    // A field with no leading blank fills its twelve columns or more.
    const bool apart = (k > 0 || after_text) && field[1] != ' ';
    write(apart ? field : field + 1, apart ? length + 1 : length);
  }
}

void print_fields(const double* values, std::int32_t count, bool after_text, std::FILE* out) {
  write_fields(values, count, after_text,
               [out](const char* text, std::size_t length) { std::fwrite(text, 1, length, out); });
}

}  // namespace

void print_double_array(const double* values, std::int32_t count, std::FILE* out) {
  print_fields(values, count, false, out);
}

std::string format_double_array(const double* values, std::int32_t count) {
  std::string line;
  write_fields(values, count, false,
               [&line](const char* text, std::size_t length) { line.append(text, length); });
  return line;
}

void print_labelled_array(std::string_view label, std::int32_t width, const double* values,
                          std::int32_t count, std::FILE* out) {
  std::fwrite(label.data(), 1, label.size(), out);
  for (auto k = static_cast<std::int32_t>(label.size()); k < width; ++k) {
    std::fputc(' ', out);
  }
  print_fields(values, count, true, out);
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
