// The rotation between two orientations of one geometry. Internal to the
// library.
#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace rotor::detail {

// A rotation, row-major: v' = R v.
using Rotation = std::array<double, 9>;

// The proper rotation R that best takes the geometry `from` onto `to`
// (natoms atoms, three coordinates each, the same atoms in the same order),
// each about its own centroid, in the least-squares sense: Kabsch's method
// (W. Kabsch, Acta Cryst. A32, 922 (1976)), by the singular value
// decomposition of their covariance (LAPACK dgesvd). `rms` is the
// root-mean-square distance left between R from and to, in their unit.
Rotation best_rotation(std::span<const double> from, std::span<const double> to, std::size_t natoms,
                       double& rms);

// R v.
std::array<double, 3> rotated(const Rotation& r, const std::array<double, 3>& v);

}  // namespace rotor::detail
