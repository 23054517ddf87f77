#include "rotor/symmetry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <utility>

#include "molecules.h"
#include "rotor/error.h"
#include "shaken.h"

namespace {

using namespace test_molecules;

// The order of each molecule's group of proper rotations (the rotational
// symmetry numbers of every thermochemistry table), and the dipole
// components it allows along a, b, c.
TEST(Symmetry, GroupsOfKnownMolecules) {
  const struct {
    Molecule molecule;
    int sigma;
    bool a, b, c;
  } cases[] = {
      {water(), 2, false, true, false},
      {heavy_water(), 2, false, true, false},
      {hdo(), 1, true, true, true},
      {so2(), 2, false, true, false},
      {formaldehyde(), 2, true, false, false},
      {co2(), 2, false, false, false},
      {acetylene(), 2, false, false, false},
      {ocs(), 1, true, false, false},
      {ethylene(), 4, false, false, false},
      {methyl("CH3F", "F"), 3, true, false, false},
      {methane(), 12, false, false, false},
      {benzene(), 12, false, false, false},
      {sf6(), 24, false, false, false},
  };
  for (const auto& c : cases) {
    const Molecule& m = c.molecule;
    const rotor::MoleculeSymmetry s = rotor::find_symmetry(m.frame());
    EXPECT_EQ(s.symmetry_number(), c.sigma) << m.name;
    bool allowed[3];
    rotor::allowed_dipole(s, allowed);
    EXPECT_EQ(allowed[0], c.a) << m.name;
    EXPECT_EQ(allowed[1], c.b) << m.name;
    EXPECT_EQ(allowed[2], c.c) << m.name;
    // Each rotation permutes atoms of one nuclide, the identity first.
    for (std::size_t k = 0; k < m.masses.size(); ++k) {
      EXPECT_EQ(s.rotations[0].image[k], static_cast<std::int32_t>(k));
      for (const rotor::SymmetryRotation& r : s.rotations) {
        EXPECT_EQ(m.masses[static_cast<std::size_t>(r.image[k])], m.masses[k]) << m.name;
      }
    }
  }
}

// One isotope breaks the symmetry it would have; 35Cl and 37Cl are not the
// same nuclide.
TEST(Symmetry, IsotopesBreakIt) {
  Molecule ch2cl2{"CH2Cl2", {}, {}};
  add(ch2cl2, "C", 0, 0, 0);
  add(ch2cl2, "35Cl", 0, 1.46, 0.9);
  add(ch2cl2, "35Cl", 0, -1.46, 0.9);
  add(ch2cl2, "H", 0.89, 0, -0.63);
  add(ch2cl2, "H", -0.89, 0, -0.63);
  const auto sigma = [](const Molecule& m) {
    return rotor::find_symmetry(m.frame()).symmetry_number();
  };
  EXPECT_EQ(sigma(ch2cl2), 2);
  ch2cl2.masses[2] = rotor::symbol_mass("37Cl");
  EXPECT_EQ(sigma(ch2cl2), 1);
  // A mass that names no nuclide matches only itself.
  Molecule w = water();
  w.masses[1] = w.masses[2] = 1.5;
  EXPECT_EQ(sigma(w), 2);
  w.masses[2] = 1.5000001;
  EXPECT_EQ(sigma(w), 1);
}

// A geometry off its symmetry by well under the tolerance keeps it, one
// off by well over it loses it: one H of water moved along its bond.
TEST(Symmetry, TheToleranceDecides) {
  for (const auto& [shift, tolerance, sigma] :
       {std::tuple{0.002, 0.01, 2}, std::tuple{0.05, 0.01, 1}, std::tuple{0.05, 0.2, 2},
        std::tuple{1e-7, 1e-6, 2}, std::tuple{1e-5, 1e-6, 1}}) {
    Molecule w = water();
    const double t = 52.25 * std::numbers::pi / 180;
    w.coords[7] -= shift * std::sin(t);
    w.coords[8] += shift * std::cos(t);
    EXPECT_EQ(
        rotor::find_symmetry(rotor::atoms_frame(w.masses.data(), w.coords.data(), 3), tolerance)
            .symmetry_number(),
        sigma)
        << shift << " " << tolerance;
  }
  const Molecule w = water();
  for (const double bad : {0.0, -1.0, double(INFINITY), std::nan("")}) {
    EXPECT_THROW(rotor::find_symmetry(rotor::atoms_frame(w.masses.data(), w.coords.data(), 3), bad),
                 rotor::Error);
  }
}

// Every atom moved at random by 0.002 angstrom: an atom and its partner
// are then within 0.004 of their symmetric places, and the centre of mass
// within 0.002, so some rotation about it takes each atom within 0.008 of
// its partner, inside the 0.01 of the tolerance, whichever way the
// principal axes turned: the symmetry stays. Moved by 0.05, it is gone.
TEST(Symmetry, AGeometryShakenWithinTheToleranceKeepsIt) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (const auto& [size, sigma] : {std::pair{0.002, 3}, std::pair{0.05, 1}}) {
    for (int trial = 0; trial < 20; ++trial) {
      Molecule m = methyl("CH3F", "F");
      for (std::size_t k = 0; k < m.masses.size(); ++k) {
        double d[3] = {unit(rng), unit(rng), unit(rng)};
        const double norm = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int i = 0; i < 3; ++i) {
          m.coords[3 * k + static_cast<std::size_t>(i)] += size * d[i] / norm;
        }
      }
      EXPECT_EQ(rotor::find_symmetry(m.frame()).symmetry_number(), sigma)
          << size << " trial " << trial;
    }
  }
}

// The found rotations are rotations and map each atom onto its image.
TEST(Symmetry, RotationsMapAtomsOntoTheirImages) {
  const Molecule m = benzene();
  const rotor::MoleculeSymmetry s = rotor::find_symmetry(m.frame());
  std::vector<double> x(m.coords.size());
  for (std::size_t k = 0; k < m.masses.size(); ++k) {
    for (int g = 0; g < 3; ++g) {
      double sum = 0;
      for (int i = 0; i < 3; ++i) {
        sum += (m.coords[3 * k + static_cast<std::size_t>(i)] - s.com[i]) * s.axes[3 * g + i];
      }
      x[3 * k + static_cast<std::size_t>(g)] = sum;
    }
  }
  for (const rotor::SymmetryRotation& r : s.rotations) {
    double det = r.matrix[0] * (r.matrix[4] * r.matrix[8] - r.matrix[5] * r.matrix[7]) -
                 r.matrix[1] * (r.matrix[3] * r.matrix[8] - r.matrix[5] * r.matrix[6]) +
                 r.matrix[2] * (r.matrix[3] * r.matrix[7] - r.matrix[4] * r.matrix[6]);
    EXPECT_NEAR(det, 1.0, 1e-9);  // proper, to rounding
    for (std::size_t k = 0; k < m.masses.size(); ++k) {
      const std::size_t j = static_cast<std::size_t>(r.image[k]);
      for (int i = 0; i < 3; ++i) {
        double rx = 0;
        for (int l = 0; l < 3; ++l) {
          rx += r.matrix[3 * i + l] * x[3 * k + static_cast<std::size_t>(l)];
        }
        EXPECT_NEAR(rx, x[3 * j + static_cast<std::size_t>(i)], 1e-6);  // exact geometry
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
