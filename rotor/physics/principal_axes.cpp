// Coordinates in the principal axes: the eigenvectors of the inertia tensor,
// signed by a rule that makes them unique for an asymmetric top.
#include <cmath>

#include "rotor/inertia.h"

namespace rotor {
namespace {

// A coordinate this small, in angstrom, leaves the sign of its axis to the
// next atom: it is rounding, not a side of the molecule.
constexpr double sign_threshold = 1e-4;

}  // namespace

void principal_frame(const Frame& frame, double* com, double* axes) {
  const double* masses = frame.masses.data();
  const double* coords = frame.positions.data();
  const std::int32_t natoms = frame.natoms;
  constexpr std::int32_t ndim = 3;
  double tensor[9];
  calc_com(coords, masses, com, natoms, ndim);
  calc_tensor(masses, coords, com, tensor, natoms, ndim);
  double pmoi[3];
  calc_principal_axes(tensor, pmoi, axes);
  const auto project = [&](std::int32_t k, int g) {
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
      sum += (coords[3 * k + i] - com[i]) * axes[3 * g + i];
    }
    return sum;
  };
  // For a and b, the first atom with a coordinate that is not rounding has
  // it positive; c = a x b makes the frame right-handed.
  for (int g = 0; g < 2; ++g) {
    for (std::int32_t k = 0; k < natoms; ++k) {
      const double x = project(k, g);
      if (std::fabs(x) >= sign_threshold) {
        if (x < 0) {
          for (int i = 0; i < 3; ++i) {
            axes[3 * g + i] = -axes[3 * g + i];
          }
        }
        break;
      }
    }
  }
  axes[6] = axes[1] * axes[5] - axes[2] * axes[4];
  axes[7] = axes[2] * axes[3] - axes[0] * axes[5];
  axes[8] = axes[0] * axes[4] - axes[1] * axes[3];
}

void principal_coordinates(const Frame& frame, double* out) {
  const double* coords = frame.positions.data();
  const std::int32_t natoms = frame.natoms;
  double com[3];
  double axes[9];  // column g (axes[3 g + i]) is axis g, a first
  principal_frame(frame, com, axes);
  for (std::int32_t k = 0; k < natoms; ++k) {
    for (int g = 0; g < 3; ++g) {
      double sum = 0.0;
      for (int i = 0; i < 3; ++i) {
        sum += (coords[3 * k + i] - com[i]) * axes[3 * g + i];
      }
      out[3 * k + g] = sum;
    }
  }
}

}  // namespace rotor
