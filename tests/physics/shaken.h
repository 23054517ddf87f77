// Copies of the test molecules turned and shaken at random, as an
// optimisation without symmetry leaves a geometry, and the library's
// exactly symmetric copy of them.
#pragma once

#include <cmath>
#include <cstddef>
#include <random>

#include "molecules.h"
#include "rotor/symmetry.h"

namespace test_molecules {

// A copy turned at random and each atom moved at random by up to `size`.
inline Molecule shaken(const Molecule& m, double size, std::mt19937_64& rng) {
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // A random rotation from a random unit quaternion.
  double q[4] = {normal(rng), normal(rng), normal(rng), normal(rng)};
  const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  for (double& c : q) {
    c /= n;
  }
  const double r[9] = {1 - 2 * (q[2] * q[2] + q[3] * q[3]), 2 * (q[1] * q[2] - q[0] * q[3]),
                       2 * (q[1] * q[3] + q[0] * q[2]),     2 * (q[1] * q[2] + q[0] * q[3]),
                       1 - 2 * (q[1] * q[1] + q[3] * q[3]), 2 * (q[2] * q[3] - q[0] * q[1]),
                       2 * (q[1] * q[3] - q[0] * q[2]),     2 * (q[2] * q[3] + q[0] * q[1]),
                       1 - 2 * (q[1] * q[1] + q[2] * q[2])};
  Molecule out = m;
  for (std::size_t k = 0; k < m.masses.size(); ++k) {
    double d[3] = {normal(rng), normal(rng), normal(rng)};
    const double length = size * unit(rng) / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int i = 0; i < 3; ++i) {
      double x = 0;
      for (int j = 0; j < 3; ++j) {
        x += r[3 * i + j] * m.coords[3 * k + static_cast<std::size_t>(j)];
      }
      out.coords[3 * k + static_cast<std::size_t>(i)] = x + length * d[i];
    }
  }
  return out;
}

// The copy made exactly symmetric by the library, in its principal axes.
inline Molecule symmetrized(const Molecule& m) {
  const rotor::MoleculeSymmetry s = rotor::find_symmetry(m.frame());
  Molecule out = m;
  out.coords = rotor::symmetrized_coordinates(s, m.coords.data(), m.natoms());
  return out;
}

}  // namespace test_molecules
