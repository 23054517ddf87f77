// A geometry a hair off its symmetry, as an optimisation without symmetry
// leaves it, gets the symmetric molecule's list: the group found within the
// tolerance is taken as exact.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "../physics/molecules.h"
#include "rotor/molecule.h"
#include "rotor/molecule_spectrum.h"
#include "rotor/spectrum.h"
#include "rotor/symmetry.h"
#include "rotor/units.h"

namespace {

using namespace test_molecules;
using Key = std::tuple<int, int, int, int, int, int>;

std::map<Key, rotor::SpectralLine> spectrum_of(const Molecule& m) {
  rotor::SpectrumOptions options;
  options.jmax = 8;
  double mhz[3];
  rotor::rotational_constants(m.frame(), mhz);
  rotor::convert_rotc(mhz, mhz, rotor::Unit::mhz);
  // Ethylene has no dipole; the weights of its levels still come from its
  // symmetry, with one given.
  rotor::GeometrySettings settings;
  if (m.name == "C2H4") {
    settings.dipole = rotor::DipoleSource::given;
  }
  rotor::apply_geometry(m.frame(), settings, rotor::DipoleUse::lines, options, mhz);
  std::map<Key, rotor::SpectralLine> out;
  for (const rotor::SpectralLine& l : rotor::rigid_rotor_spectrum(mhz, options)) {
    // The pair of levels, in either order: a line between two close levels
    // of neighbouring J may have its upper and lower swapped.
    const std::tuple<int, int, int> x{l.upper.j, l.upper.ka, l.upper.kc};
    const std::tuple<int, int, int> y{l.lower.j, l.lower.ka, l.lower.kc};
    const auto [p, q] = std::minmax(x, y);
    out[std::tuple_cat(p, q)] = l;
  }
  return out;
}

// A copy turned at random and each atom moved at random by up to `size`.
Molecule shaken(const Molecule& m, double size, std::mt19937_64& rng) {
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
Molecule symmetrized(const Molecule& m) {
  const rotor::MoleculeSymmetry s = rotor::find_symmetry(m.frame());
  Molecule out = m;
  out.coords = rotor::symmetrized_coordinates(s, m.coords.data(), m.natoms());
  return out;
}

// Displacements of up to 0.3 of the tolerance: the same lines, types and
// GUP as the symmetric geometry, and LGINT within 0.05 besides twice the
// change of log10 of the frequency. The part of the displacements that
// keeps the symmetry is a real change of geometry: the H of water moved by
// 0.003 angstrom move its constants by up to 0.6 %, and its high-Ka lines,
// small differences of large levels, by up to a factor 2 in frequency. A
// list that broke the symmetry would have lines the symmetric one has not,
// or other GUPs.
// Against the copy symmetrized beforehand, the list is the same to
// rounding (1e-6 MHz, 1e-9 in LGINT).
TEST(SymmetrizedSpectrum, AGeometryOffItsSymmetryGetsTheSymmetricList) {
  std::mt19937_64 rng(20261226);
  const double size = 0.3 * rotor::default_symmetry_tolerance;
  for (const Molecule& m :
       {water(), formaldehyde(), so2(), methyl("CH3F", "F"), ammonia(), ethylene(), ocs()}) {
    SCOPED_TRACE(m.name);
    const auto exact = spectrum_of(m);
    ASSERT_FALSE(exact.empty()) << m.name;
    for (int trial = 0; trial < 10; ++trial) {
      SCOPED_TRACE(trial);
      const Molecule copy = shaken(m, size, rng);
      const auto lines = spectrum_of(copy);
      // The weakest lines, far below the strongest, may cross the list's
      // cut, and one between two K doublets of neighbouring J may move by
      // a factor of 2 in frequency: within 6 decades of the strongest, each
      // list has every line of the other.
      for (const auto& [x, y] : {std::pair{&lines, &exact}, std::pair{&exact, &lines}}) {
        double strongest = -INFINITY;
        for (const auto& [key, line] : *x) {
          strongest = std::max(strongest, line.lgint);
        }
        for (const auto& [key, line] : *x) {
          const auto found = y->find(key);
          if (line.lgint < strongest - 6) {
            continue;
          }
          ASSERT_NE(found, y->end()) << m.name << ": a line only one of the lists has";
          EXPECT_EQ(line.axis, found->second.axis) << m.name;
          // The upper level's weight, (2J' + 1) of GUP apart.
          EXPECT_EQ(line.gup / (2 * line.upper.j + 1),
                    found->second.gup / (2 * found->second.upper.j + 1))
              << m.name;
          // Where h nu << kT the intensity goes as nu^2.
          const double moved = std::fabs(std::log10(line.frequency / found->second.frequency));
          EXPECT_NEAR(line.lgint, found->second.lgint, 0.05 + 2 * moved) << m.name;
        }
      }
      const auto again = spectrum_of(symmetrized(copy));
      ASSERT_EQ(again.size(), lines.size()) << m.name;
      for (const auto& [key, line] : again) {
        EXPECT_NEAR(line.frequency, lines.at(key).frequency, 1e-6) << m.name;
        EXPECT_NEAR(line.lgint, lines.at(key).lgint, 1e-9) << m.name;
      }
    }
  }
}

// The mean of the images is exactly symmetric: every rotation of the group
// takes each atom onto its image to rounding (1e-12 angstrom), for groups
// whose rotations were found from atoms (the C2s across benzene) too.
TEST(SymmetrizedSpectrum, TheMeanOfTheImagesIsSymmetric) {
  std::mt19937_64 rng(7);
  for (const Molecule& m : {water(), ethylene(), methyl("CH3F", "F"), benzene(), ocs()}) {
    const Molecule copy = symmetrized(shaken(m, 0.003, rng));
    const rotor::MoleculeSymmetry s = rotor::find_symmetry(copy.frame());
    const rotor::MoleculeSymmetry given = rotor::find_symmetry(m.frame());
    ASSERT_EQ(s.symmetry_number(), given.symmetry_number()) << m.name;
    for (const rotor::SymmetryRotation& r : s.rotations) {
      for (std::size_t k = 0; k < copy.masses.size(); ++k) {
        const double* x = &copy.coords[3 * k];
        const double* y = &copy.coords[3 * static_cast<std::size_t>(r.image[k])];
        // copy is in its own principal axes already, up to their signs.
        double p[3];
        double q[3];
        for (int g = 0; g < 3; ++g) {
          p[g] = q[g] = 0;
          for (int i = 0; i < 3; ++i) {
            p[g] += (x[i] - s.com[i]) * s.axes[3 * g + i];
            q[g] += (y[i] - s.com[i]) * s.axes[3 * g + i];
          }
        }
        for (int i = 0; i < 3; ++i) {
          const double rx =
              r.matrix[3 * i] * p[0] + r.matrix[3 * i + 1] * p[1] + r.matrix[3 * i + 2] * p[2];
          EXPECT_NEAR(rx, q[i], 1e-12) << m.name;
        }
      }
    }
  }
}

}  // namespace
