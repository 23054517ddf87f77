// The normal modes against closed forms (a diatomic, a linear symmetric
// triatomic), the Eckart conditions, rigid motions in the Hessian, and a
// rotation of the input.
#include "rotor/normal_modes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "physics/force_field.h"
#include "physics/molecules.h"
#include "rotor/elements.h"
#include "rotor/error.h"

namespace {

using test_force_field::Model;
using test_molecules::Molecule;

// sqrt(hartree / (bohr^2 u)) / (2 pi c) in cm-1, from the CODATA 2018
// values of the hartree, the bohr, u and c: the wavenumber of an eigenvalue
// of 1 hartree / (bohr^2 u).
constexpr double wavenumber_unit = 5140.487143715828;

rotor::Frame frame_of(const Model& m) {
  rotor::Frame f =
      rotor::atoms_frame(m.molecule.masses.data(), m.molecule.coords.data(), m.molecule.natoms());
  f.hessian = m.hessian;
  return f;
}

// A diatomic along `axis` with the spring k (hartree/bohr^2) between its
// atoms: the Hessian k (u u^T) x [[1, -1], [-1, 1]].
Model diatomic(const char* s1, const char* s2, double r, double k, const double* axis) {
  const double norm = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  const double u[3] = {axis[0] / norm, axis[1] / norm, axis[2] / norm};
  Model m;
  test_molecules::add(m.molecule, s1, 0.3, -0.2, 0.1);
  test_molecules::add(m.molecule, s2, 0.3 + r * u[0], -0.2 + r * u[1], 0.1 + r * u[2]);
  m.hessian.assign(36, 0.0);
  for (int a = 0; a < 2; ++a) {
    for (int b = 0; b < 2; ++b) {
      for (int g = 0; g < 3; ++g) {
        for (int h = 0; h < 3; ++h) {
          m.hessian[(3 * a + g) * 6 + 3 * b + h] = (a == b ? k : -k) * u[g] * u[h];
        }
      }
    }
  }
  return m;
}

// The rigid motions of a molecule as Cartesian displacements of its atoms:
// the three translations and the rotations about x, y, z through the centre
// of mass.
std::vector<std::vector<double>> rigid_displacements(const Molecule& m) {
  double com[3] = {0, 0, 0}, total = 0;
  for (int i = 0; i < m.natoms(); ++i) {
    total += m.masses[i];
    for (int g = 0; g < 3; ++g) {
      com[g] += m.masses[i] * m.coords[3 * i + g];
    }
  }
  std::vector<std::vector<double>> out;
  for (int g = 0; g < 3; ++g) {
    std::vector<double> t(m.coords.size(), 0.0), r(m.coords.size(), 0.0);
    for (int i = 0; i < m.natoms(); ++i) {
      t[3 * i + g] = 1;
      const double x[3] = {m.coords[3 * i] - com[0] / total, m.coords[3 * i + 1] - com[1] / total,
                           m.coords[3 * i + 2] - com[2] / total};
      // e_g x (r - com)
      const int g1 = (g + 1) % 3, g2 = (g + 2) % 3;
      r[3 * i + g2] = x[g1];
      r[3 * i + g1] = -x[g2];
    }
    out.push_back(t);
    out.push_back(r);
  }
  return out;
}

// The Hessian c (m d)(m d)^T of each rigid displacement d: its mass-weighted
// form lies along the rigid motions alone.
std::vector<double> rigid_hessian(const Molecule& m, double c) {
  const std::size_t dim = m.coords.size();
  std::vector<double> h(dim * dim, 0.0);
  for (const auto& d : rigid_displacements(m)) {
    for (std::size_t r = 0; r < dim; ++r) {
      for (std::size_t s = 0; s < dim; ++s) {
        h[r * dim + s] += c * m.masses[r / 3] * d[r] * m.masses[s / 3] * d[s];
      }
    }
  }
  return h;
}

TEST(NormalModes, DiatomicWavenumberIsSqrtKOverMu) {
  const double axis[3] = {0.3, -1.1, 0.7};
  const double k = 0.33;  // hartree/bohr^2, about HCl's
  const Model m = diatomic("H", "Cl", 1.2746, k, axis);
  const rotor::NormalModes modes = rotor::normal_modes(frame_of(m));
  ASSERT_EQ(modes.count(), 1u);
  EXPECT_TRUE(modes.linear);
  const double mu =
      m.molecule.masses[0] * m.molecule.masses[1] / (m.molecule.masses[0] + m.molecule.masses[1]);
  // Closed form; 1e-12 relative is rounding.
  EXPECT_NEAR(modes.wavenumbers[0], wavenumber_unit * std::sqrt(k / mu),
              1e-12 * modes.wavenumbers[0]);
  EXPECT_NEAR(modes.eigenvalues[0], k / mu, 1e-12 * k / mu);
}

TEST(NormalModes, LinearSymmetricTriatomicHasItsStretchesInClosedForm) {
  // CO2 with springs k on the C-O bonds and none between the O: the
  // symmetric stretch moves the O alone, sqrt(k / m_O); the antisymmetric
  // one sqrt(k (1 / m_O + 2 / m_C)).
  const Molecule co2 = test_molecules::co2();
  const double k = 1.0, kb = 0.02;
  const double ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0};
  const std::vector<test_force_field::Term> terms = {
      test_force_field::stretch(0, 1, k), test_force_field::stretch(0, 2, k),
      test_force_field::linear_bend(1, 0, 2, ex, kb),
      test_force_field::linear_bend(1, 0, 2, ey, kb)};
  // The springs are in hartree/angstrom^2: per bohr^2 they are bohr^2 times.
  const double kau = k * test_force_field::bohr * test_force_field::bohr;
  const rotor::NormalModes modes =
      rotor::normal_modes(frame_of({co2, test_force_field::hessian(co2, terms)}));
  ASSERT_EQ(modes.count(), 4u);
  EXPECT_TRUE(modes.linear);
  const double mo = co2.masses[1], mc = co2.masses[0];
  // 1e-8 relative: the central differences of the test's Hessian.
  EXPECT_NEAR(modes.wavenumbers[0], wavenumber_unit * std::sqrt(kau * (1 / mo + 2 / mc)),
              1e-8 * modes.wavenumbers[0]);
  EXPECT_NEAR(modes.wavenumbers[1], wavenumber_unit * std::sqrt(kau / mo),
              1e-8 * modes.wavenumbers[1]);
  // The bends, a degenerate pair.
  EXPECT_NEAR(modes.wavenumbers[2], modes.wavenumbers[3], 1e-8 * modes.wavenumbers[2]);
  EXPECT_GT(modes.wavenumbers[3], 0);
}

// Each mode is a unit vector, orthogonal to the others, with no momentum
// and no angular momentum about the centre of mass (Eckart's conditions).
void expect_eckart(const Molecule& m, const rotor::NormalModes& modes) {
  const std::size_t dim = m.coords.size();
  const auto rigid = rigid_displacements(m);
  for (std::size_t k = 0; k < modes.count(); ++k) {
    for (std::size_t j = 0; j <= k; ++j) {
      double dot = 0;
      for (std::size_t r = 0; r < dim; ++r) {
        dot += modes.vectors[k * dim + r] * modes.vectors[j * dim + r];
      }
      EXPECT_NEAR(dot, j == k ? 1.0 : 0.0, 1e-12) << m.name << " modes " << k << ", " << j;
    }
    for (const auto& d : rigid) {
      // sum_i sqrt(m_i) d_i . l_i: the mass-weighted overlap, 0 to rounding.
      double dot = 0;
      for (std::size_t r = 0; r < dim; ++r) {
        dot += std::sqrt(m.masses[r / 3]) * d[r] * modes.vectors[k * dim + r];
      }
      EXPECT_NEAR(dot, 0.0, 1e-12) << m.name << " mode " << k;
    }
  }
}

TEST(NormalModes, ModesKeepEckartsConditions) {
  for (const Molecule& m : {test_molecules::water(), test_molecules::formaldehyde(),
                            test_molecules::methyl("CH3F", "F"), test_molecules::ammonia()}) {
    const Model model = test_force_field::planar_model(m);
    const rotor::NormalModes modes = rotor::normal_modes(frame_of(model));
    EXPECT_EQ(modes.count(), 3u * m.masses.size() - 6) << m.name;
    EXPECT_FALSE(modes.linear);
    expect_eckart(m, modes);
  }
}

TEST(NormalModes, RigidMotionsInTheHessianLeaveTheVibrations) {
  // A Hessian along the rigid motions alone has no vibration at all; added
  // to a force field's, as large as it is, it changes none of its modes: the
  // external modes are projected out, not told apart by small eigenvalues.
  for (const Molecule& m :
       {test_molecules::water(), test_molecules::formaldehyde(), test_molecules::co2()}) {
    const bool linear = m.name == "CO2";
    Model model = test_force_field::planar_model(m);
    if (linear) {
      const double ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0};
      auto terms = test_force_field::all_pairs(m);
      terms.push_back(test_force_field::linear_bend(1, 0, 2, ex, 0.05));
      terms.push_back(test_force_field::linear_bend(1, 0, 2, ey, 0.05));
      model.hessian = test_force_field::hessian(m, terms);
    }
    const std::vector<double> rigid = rigid_hessian(m, 3.0);
    const rotor::NormalModes none = rotor::normal_modes(frame_of({m, rigid}));
    ASSERT_EQ(none.count(), 3 * m.masses.size() - (linear ? 5 : 6)) << m.name;
    for (const double lambda : none.eigenvalues) {
      // Against eigenvalues of the rigid part of order 3 * 16^2 / 16: zero to rounding.
      EXPECT_NEAR(lambda, 0.0, 1e-12) << m.name;
    }
    const rotor::NormalModes alone = rotor::normal_modes(frame_of(model));
    Model both = model;
    for (std::size_t r = 0; r < both.hessian.size(); ++r) {
      both.hessian[r] += rigid[r];
    }
    const rotor::NormalModes with = rotor::normal_modes(frame_of(both));
    ASSERT_EQ(with.count(), alone.count());
    for (std::size_t k = 0; k < alone.count(); ++k) {
      EXPECT_NEAR(with.wavenumbers[k], alone.wavenumbers[k], 1e-8) << m.name << " mode " << k;
    }
  }
}

TEST(NormalModes, RotatedInputGivesTheSameWavenumbersAndRotatedModes) {
  const Model model = test_force_field::planar_model(test_molecules::formaldehyde());
  const rotor::NormalModes modes = rotor::normal_modes(frame_of(model));
  // A rotation by 0.7 rad about (1, 2, 2) and a shift.
  const double axis[3] = {1, 2, 2}, shift[3] = {4, 3, 2};
  const test_force_field::Rotation r = test_force_field::rotation(0.7, axis);
  const Model turned = test_force_field::turned(model, r, shift);
  const std::size_t natoms = model.molecule.masses.size(), dim = 3 * natoms;
  const rotor::NormalModes moved = rotor::normal_modes(frame_of(turned));
  ASSERT_EQ(moved.count(), modes.count());
  for (std::size_t k = 0; k < modes.count(); ++k) {
    // 1e-9 cm-1: rounding of wavenumbers of a few thousand.
    EXPECT_NEAR(moved.wavenumbers[k], modes.wavenumbers[k], 1e-9) << "mode " << k;
    double overlap = 0;
    for (std::size_t a = 0; a < natoms; ++a) {
      for (int i = 0; i < 3; ++i) {
        double rotated = 0;
        for (int j = 0; j < 3; ++j) {
          rotated += r.m[i][j] * modes.vectors[k * dim + 3 * a + j];
        }
        overlap += rotated * moved.vectors[k * dim + 3 * a + i];
      }
    }
    // The modes are not degenerate: the same vector up to its sign.
    EXPECT_NEAR(std::fabs(overlap), 1.0, 1e-9) << "mode " << k;
  }
}

TEST(NormalModes, WavenumberOfANegativeEigenvalueIsNegative) {
  EXPECT_NEAR(rotor::mode_wavenumber(1.0), wavenumber_unit, 1e-9);
  EXPECT_NEAR(rotor::mode_wavenumber(-0.25), -wavenumber_unit / 2, 1e-9);
}

TEST(NormalModes, RefusesFramesItCannotUse) {
  const double axis[3] = {0, 0, 1};
  const Model m = diatomic("H", "Cl", 1.2746, 0.33, axis);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::function<void(Model&, rotor::Frame&)> spoil;
  };
  const std::vector<Case> cases = {
      {"the frame has no hessian", [](Model&, rotor::Frame& f) { f.hessian = {}; }},
      {"the hessian has 35 values, not 6 x 6 for 2 atoms",
       [](Model& g, rotor::Frame& f) { f.hessian = std::span<const double>(g.hessian).first(35); }},
      {"the hessian has a value that is not finite, at row 2, column 4",
       [=](Model& g, rotor::Frame&) { g.hessian[1 * 6 + 3] = nan; }},
      {"atom 2 has a position that is not finite",
       [=](Model& g, rotor::Frame&) { g.molecule.coords[4] = INFINITY; }},
      {"atom 1 has a mass that is not a finite number above 0",
       [](Model& g, rotor::Frame&) { g.molecule.masses[0] = 0; }},
      {"the atoms are all at one point",
       [](Model& g, rotor::Frame&) { g.molecule.coords = {1, 2, 3, 1, 2, 3}; }},
  };
  for (const Case& c : cases) {
    Model spoilt = m;
    rotor::Frame f = frame_of(spoilt);
    c.spoil(spoilt, f);
    try {
      rotor::normal_modes(f);
      ADD_FAILURE() << "no error for " << c.what;
    } catch (const rotor::Error& e) {
      EXPECT_STREQ(e.what(), c.what);
    }
  }
}

}  // namespace
