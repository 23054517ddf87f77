// Hessians as the outputs write them: the lower triangle by rows, or the
// whole matrix, which must then be symmetric. Internal to the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace rotor::detail {

// How far a full Hessian may be from symmetric, relative to its largest
// element: the programs that write the whole matrix write it symmetric to
// their last digit, so more than this is a damaged file, not rounding.
inline constexpr double hessian_symmetry_tolerance = 1e-6;

// The values of the lower triangle, diagonal included, of an n x n matrix.
inline std::size_t triangle_size(std::size_t n) {
  return n * (n + 1) / 2;
}

// The full n x n matrix, row-major, of its lower triangle by rows (H11,
// H21, H22, H31, ...), which holds triangle_size(n) values.
std::vector<double> expand_lower_triangle(std::span<const double> packed, std::size_t n);

// Fails "NAME:LINE: the hessian is not symmetric ..." naming the worst
// pair of elements, unless the n x n matrix is symmetric within
// hessian_symmetry_tolerance of its largest element.
void check_symmetric(std::span<const double> full, std::size_t n, std::string_view name,
                     std::int64_t line);

}  // namespace rotor::detail
