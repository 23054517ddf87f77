// The principal-axis frame of a molecule: a rotation and a shift that
// diagonalise its tensor, with the handedness and signs it promises.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "rotor/frame.h"
#include "rotor/inertia.h"

namespace {

// Coordinates in the principal axes keep every distance, diagonalise the
// tensor with the moments ascending, keep the handedness and follow the
// sign rule.
void expect_principal_frame(const std::vector<double>& masses, const std::vector<double>& xyz) {
  const auto n = static_cast<std::int32_t>(masses.size());
  std::vector<double> abc(xyz.size());
  rotor::principal_coordinates(rotor::atoms_frame(masses.data(), xyz.data(), n), abc.data());
  // Distances, to 1e-12 A: a rotation and a shift.
  for (std::int32_t i = 0; i < n; ++i) {
    for (std::int32_t j = 0; j < n; ++j) {
      EXPECT_NEAR(rotor::distance(&abc[3 * i], &abc[3 * j], 3),
                  rotor::distance(&xyz[3 * i], &xyz[3 * j], 3), 1e-12);
    }
  }
  // The tensor about the origin of the new frame is diagonal, ascending,
  // with the principal moments of the old one, to 1e-12 of the largest.
  double com[3] = {0, 0, 0};
  double tensor[9];
  rotor::calc_tensor(masses.data(), abc.data(), com, tensor, n, 3);
  double old_com[3];
  double old_tensor[9];
  double pmoi[3];
  rotor::calc_com(xyz.data(), masses.data(), old_com, n, 3);
  rotor::calc_tensor(masses.data(), xyz.data(), old_com, old_tensor, n, 3);
  rotor::calc_pmoi(old_tensor, pmoi);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(tensor[3 * i + j], i == j ? pmoi[i] : 0.0, 1e-12 * pmoi[2]) << i << j;
    }
  }
  // Right-handed: the signed volume of the first three atoms about the
  // fourth keeps its sign.
  if (n >= 4) {
    const auto volume = [](const std::vector<double>& r) {
      double u[3], v[3], w[3];
      for (int i = 0; i < 3; ++i) {
        u[i] = r[i] - r[9 + i];
        v[i] = r[3 + i] - r[9 + i];
        w[i] = r[6 + i] - r[9 + i];
      }
      return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
             u[2] * (v[0] * w[1] - v[1] * w[0]);
    };
    EXPECT_GT(volume(abc) * volume(xyz), 0.0);
  }
  // For a and b, the first atom off the axis by 1e-4 A or more is positive.
  for (int g = 0; g < 2; ++g) {
    for (std::int32_t k = 0; k < n; ++k) {
      if (std::fabs(abc[3 * k + g]) >= 1e-4) {
        EXPECT_GT(abc[3 * k + g], 0.0) << "axis " << g;
        break;
      }
    }
  }
}

TEST(PrincipalCoordinates, WaterAndANonPlanarMolecule) {
  // Water: a along H-H, so the hydrogens are at a = +-0.755981 exactly.
  const std::vector<double> water = {0,         0, 0.118941,  0,        0.755981,
                                     -0.475764, 0, -0.755981, -0.475764};
  const std::vector<double> water_masses = {15.99491461956, 1.00782503207, 1.00782503207};
  expect_principal_frame(water_masses, water);
  std::vector<double> abc(9);
  rotor::principal_coordinates(rotor::atoms_frame(water_masses.data(), water.data(), 3),
                               abc.data());
  EXPECT_NEAR(abc[3], 0.755981, 1e-12);
  EXPECT_NEAR(abc[6], -0.755981, 1e-12);
  // A chiral, non-planar molecule of five atoms in a tilted frame.
  const std::vector<double> chiral = {0.1, 0.2,  0.3,  1.2, 0.4, -0.2, -0.6, 1.1,
                                      0.5, -0.3, -0.9, 0.8, 0.4, -0.2, -1.3};
  expect_principal_frame({12.0, 18.99840322, 34.96885, 78.91834, 1.00782503207}, chiral);
}

}  // namespace
