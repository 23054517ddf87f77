/*
 * Carries a Hessian from one file over to a geometry from another that holds the same molecule,
 * perhaps turned or shifted. The atoms are matched first by count and element, then both
 * geometries are centred and a rotation is fitted between them, and only a fit that puts each atom
 * close to its place is used to turn the matrix. Each mismatch throws an error that opens with the
 * escaped name of the source.
 */
#include "rotor/paired_hessian.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "rotor/elements.h"
#include "rotor/error.h"
#include "rotor/qc/kabsch.h"

namespace rotor {
namespace {

[[noreturn]] void fail_pair(std::string_view name, const std::string& what) {
  throw Error(escape(name) + ": " + what);
}

// The first three coordinates of each atom, about their centroid.
std::vector<double> centred(const Frame& f) {
  const auto n = static_cast<std::size_t>(f.natoms);
  // Atoms lie ndim values apart, so with ndim 4 the second atom starts at index 4 and its fourth
  // coordinate is never read. The code needs ndim to be at least 3.
  const auto stride = static_cast<std::size_t>(f.ndim);
  std::vector<double> x(3 * n);
  double c[3] = {0, 0, 0};
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t g = 0; g < 3; ++g) {
      x[3 * i + g] = f.positions[i * stride + g];
      c[g] += x[3 * i + g] / static_cast<double>(n);
    }
  }
  // The centroid is complete only after the first loop, so the shift takes a second pass; i % 3
  // picks the axis.
  for (std::size_t i = 0; i < 3 * n; ++i) {
    x[i] -= c[i % 3];
  }
  return x;
}

void check_atoms(const Frame& geometry, const Frame& source, std::string_view name) {
  if (source.natoms != geometry.natoms) {
    fail_pair(name, "its Hessian is of " + std::to_string(source.natoms) +
                        " atoms, and the geometry has " + std::to_string(geometry.natoms));
  }
  // Elements are compared only when both sides have them; otherwise the equal count is all that is
  // checked here.
  if (geometry.elements.empty() || source.elements.empty()) {
    return;
  }
  for (std::size_t k = 0; k < source.elements.size(); ++k) {
    if (geometry.elements[k] != source.elements[k]) {
      fail_pair(name, "atom " + std::to_string(k + 1) + " is " +
                          element_symbol(source.elements[k]) + " there and " +
                          element_symbol(geometry.elements[k]) + " in the geometry");
    }
  }
}

// The rotation that lays the source's geometry on `geometry`, checked.
detail::Rotation fit(const Frame& geometry, const Frame& source, std::string_view name) {
  const std::vector<double> from = centred(source);
  const std::vector<double> to = centred(geometry);
  const auto n = static_cast<std::size_t>(geometry.natoms);
  double rms = 0;
  const detail::Rotation r = detail::best_rotation(from, to, n, rms);
  std::size_t worst = 0;
  double farthest = 0;
  // The farthest atom decides, not an average: one misplaced atom among hundreds would hardly move
  // a mean.
  for (std::size_t i = 0; i < n; ++i) {
    const std::array<double, 3> moved =
        detail::rotated(r, {from[3 * i], from[3 * i + 1], from[3 * i + 2]});
    const double d =
        std::hypot(moved[0] - to[3 * i], moved[1] - to[3 * i + 1], moved[2] - to[3 * i + 2]);
    if (d > farthest) {
      farthest = d;
      worst = i;
    }
  }
  if (farthest > paired_geometry_tolerance) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "its geometry is not the geometry's: atom %zu lies %.6f angstrom from its place",
                  worst + 1, farthest);
    fail_pair(name, text);
  }
  return r;
}

}  // namespace

std::vector<double> paired_hessian(const Frame& geometry, const QcFrame& source,
                                   std::string_view name) {
  const Frame own = source.frame();
  if (source.hessian.empty()) {
    fail_pair(name, "it holds no Hessian");
  }
  check_atoms(geometry, own, name);
  // Without positions there is nothing to fit, so the matrix goes back unturned, in the axes it
  // came in.
  if (own.positions.empty()) {
    return source.hessian;
  }
  const detail::Rotation r = fit(geometry, own, name);
  // Each 3 x 3 block of atoms i and j becomes R B R^T.
  const auto dim = static_cast<std::size_t>(3 * geometry.natoms);
  std::vector<double> out(source.hessian.size());
  for (std::size_t i = 0; i < dim; i += 3) {
    for (std::size_t j = 0; j < dim; j += 3) {
      for (std::size_t a = 0; a < 3; ++a) {
        for (std::size_t b = 0; b < 3; ++b) {
          double sum = 0;
          for (std::size_t p = 0; p < 3; ++p) {
            for (std::size_t q = 0; q < 3; ++q) {
              // Row (i + p) and column (j + q) pick one element of the block. With two atoms dim
              // is 6, so i = 3, a = 1, j = 0, b = 2 writes out[4 * 6 + 2], the second atom's y
              // against the first atom's z.
              sum += r[3 * a + p] * source.hessian[(i + p) * dim + j + q] * r[3 * b + q];
            }
          }
          out[(i + a) * dim + j + b] = sum;
        }
      }
    }
  }
  return out;
}

}  // namespace rotor
