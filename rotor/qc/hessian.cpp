/*
 * Mirrors a packed lower triangle into a full row-major matrix, and rejects a full matrix whose
 * mirrored elements differ too much. An expanded matrix is symmetric by construction, so the check
 * is for one read whole.
 */
#include "rotor/qc/hessian.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "rotor/io/fail.h"

namespace rotor::detail {
namespace {

// An element in a message, to the digits that tell two apart.
std::string shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

}  // namespace

// Packed values are taken in order, so k equals i * (i + 1) / 2 + j: for n = 3, packed[4] is H32
// and fills full[7] and full[5]. The caller must have matched the size of `packed` to n.
std::vector<double> expand_lower_triangle(std::span<const double> packed, std::size_t n) {
  std::vector<double> full(n * n);
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j <= i; ++j) {
      full[i * n + j] = packed[k];
      full[j * n + i] = packed[k];
      ++k;
    }
  }
  return full;
}

void check_symmetric(std::span<const double> full, std::size_t n, std::string_view name,
                     std::int64_t line) {
  double largest = 0.0;
  for (const double h : full) {
    largest = std::max(largest, std::fabs(h));
  }
  double worst = 0.0;
  std::size_t row = 0;
  std::size_t col = 0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      const double gap = std::fabs(full[i * n + j] - full[j * n + i]);
      if (gap > worst) {
        worst = gap;
        row = i;
        col = j;
      }
    }
  }
  // Strictly greater, so that an all-zero matrix passes.
  if (worst > hessian_symmetry_tolerance * largest) {
    const std::string pair = "H(" + std::to_string(row + 1) + "," + std::to_string(col + 1) +
                             ") = " + shown(full[row * n + col]) + ", H(" +
                             std::to_string(col + 1) + "," + std::to_string(row + 1) +
                             ") = " + shown(full[col * n + row]);
    fail(name, line, "the hessian is not symmetric within 1e-6 of its largest element", pair);
  }
}

}  // namespace rotor::detail
