// The quartic constants of model force fields against closed forms (a
// diatomic's and a linear symmetric triatomic's D), the relations that
// planarity imposes (Dowling's, and the planar symmetric top's), the levels
// of the A and S reductions against each other, the invariance under the
// choices of the input (its axes, the order of its atoms, the degenerate
// axes of a symmetric top), and, where xtb is on PATH, a real Hessian.
#include "rotor/quartic_constants.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "physics/force_field.h"
#include "physics/molecules.h"
#include "rotor/elements.h"
#include "rotor/error.h"
#include "rotor/inertia.h"
#include "rotor/normal_modes.h"
#include "rotor/spectrum.h"
#include "scratch_dir.h"

namespace {

using test_force_field::Model;
using test_molecules::Molecule;

// sqrt(hartree / (bohr^2 u)) / (2 pi c) in cm-1, and h / (8 pi^2 c) in
// cm-1 u angstrom^2, from the CODATA 2018 values of the hartree, the bohr,
// u, h and c; c in cm/s.
constexpr double wavenumber_unit = 5140.487143715828;
constexpr double rotational_unit = 16.85762919164018;
constexpr double c_cm = 29979245800.0;

rotor::Frame frame_of(const Model& m) {
  rotor::Frame f =
      rotor::atoms_frame(m.molecule.masses.data(), m.molecule.coords.data(), m.molecule.natoms());
  f.hessian = m.hessian;
  return f;
}

// A diatomic along z with the spring k (hartree/bohr^2) between its atoms.
Model diatomic(const char* s1, const char* s2, double r, double k) {
  Model m;
  test_molecules::add(m.molecule, s1, 0, 0, 0);
  test_molecules::add(m.molecule, s2, 0, 0, r);
  m.hessian.assign(36, 0.0);
  for (int a = 0; a < 2; ++a) {
    for (int b = 0; b < 2; ++b) {
      m.hessian[(3 * a + 2) * 6 + 3 * b + 2] = a == b ? k : -k;
    }
  }
  return m;
}

// The rotational constants A >= B >= C of the model's geometry, MHz.
std::vector<double> constants_mhz(const Molecule& m) {
  double com[3], rotc[3];
  rotor::calc_com(m.coords.data(), m.masses.data(), com, m.natoms(), 3);
  rotor::calc_rotc(m.masses.data(), m.coords.data(), com, rotc, m.natoms(), 3);
  return {rotc[0] * 1e3, rotc[1] * 1e3, rotc[2] * 1e3};
}

// The moment of inertia of a linear molecule along z, u angstrom^2.
double linear_moment(const Molecule& m) {
  double total = 0, first = 0, second = 0;
  for (int i = 0; i < m.natoms(); ++i) {
    total += m.masses[i];
    first += m.masses[i] * m.coords[3 * i + 2];
    second += m.masses[i] * m.coords[3 * i + 2] * m.coords[3 * i + 2];
  }
  return second - first * first / total;
}

// D = 4 B^3 / omega^2 in kHz, for B and omega in cm-1.
double closed_form_d(double b, double omega) {
  return 4 * b * b * b / (omega * omega) * c_cm / 1e3;
}

TEST(QuarticConstants, DiatomicDIsFourBCubedOverOmegaSquared) {
  const double k = 0.33;  // hartree/bohr^2, about HCl's
  const Model m = diatomic("H", "Cl", 1.2746, k);
  const rotor::QuarticConstants q = rotor::quartic_constants(frame_of(m));
  EXPECT_EQ(q.type, rotor::RotorType::linear);
  EXPECT_FALSE(q.has_a);
  ASSERT_TRUE(q.linear.has_value());
  EXPECT_EQ(q.linear->reduction, rotor::Reduction::linear);
  const double mu =
      m.molecule.masses[0] * m.molecule.masses[1] / (m.molecule.masses[0] + m.molecule.masses[1]);
  const double omega = wavenumber_unit * std::sqrt(k / mu);
  const double d = closed_form_d(rotational_unit / linear_moment(m.molecule), omega);
  // Closed form; 1e-12 relative is rounding. HCl's is about 16 MHz.
  EXPECT_NEAR(q.linear->dj, d, 1e-12 * d);
  EXPECT_GT(d, 1e4);
  EXPECT_TRUE(q.warnings.empty());
}

TEST(QuarticConstants, LinearSymmetricTriatomicDIsThatOfItsSymmetricStretch) {
  // CO2 with springs on the C-O bonds alone: the antisymmetric stretch and
  // the bends leave the moment unchanged to first order, and D = 4 B^3 /
  // omega_1^2 with omega_1 = sqrt(k / m_O).
  const Molecule co2 = test_molecules::co2();
  const double k = 1.0, kb = 0.02;  // hartree/angstrom^2, hartree
  const double ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0};
  const std::vector<test_force_field::Term> terms = {
      test_force_field::stretch(0, 1, k), test_force_field::stretch(0, 2, k),
      test_force_field::linear_bend(1, 0, 2, ex, kb),
      test_force_field::linear_bend(1, 0, 2, ey, kb)};
  const rotor::QuarticConstants q =
      rotor::quartic_constants(frame_of({co2, test_force_field::hessian(co2, terms)}));
  ASSERT_TRUE(q.linear.has_value());
  const double kau = k * test_force_field::bohr * test_force_field::bohr;
  const double omega = wavenumber_unit * std::sqrt(kau / co2.masses[1]);
  const double d = closed_form_d(rotational_unit / linear_moment(co2), omega);
  // 1e-8 relative: the central differences of the model's Hessian.
  EXPECT_NEAR(q.linear->dj, d, 1e-8 * d);
}

// Dowling's relation, 4 C DJ - (B - C) DJK - 2 (2A + B + C) dJ + 2 (B - C) dK
// = 0 for a planar molecule (A reduction, I^r), as a fraction of the sum of
// the magnitudes of its terms.
double dowling(const std::vector<double>& abc, const rotor::Distortion& a) {
  const double b_c = abc[1] - abc[2];
  const double terms[4] = {4 * abc[2] * a.dj, -b_c * a.djk,
                           -2 * (2 * abc[0] + abc[1] + abc[2]) * a.delta_j(),
                           2 * b_c * a.delta_k()};
  return (terms[0] + terms[1] + terms[2] + terms[3]) /
         (std::fabs(terms[0]) + std::fabs(terms[1]) + std::fabs(terms[2]) + std::fabs(terms[3]));
}

TEST(QuarticConstants, PlanarAsymmetricTopsKeepDowlingsRelation) {
  for (const Molecule& m :
       {test_molecules::water(), test_molecules::formaldehyde(), test_molecules::so2()}) {
    const rotor::QuarticConstants q =
        rotor::quartic_constants(frame_of(test_force_field::planar_model(m)));
    EXPECT_EQ(q.type, rotor::RotorType::asymmetric_top) << m.name;
    ASSERT_TRUE(q.has_a) << m.name;
    EXPECT_EQ(q.a.reduction, rotor::Reduction::a);
    // An identity of any harmonic force field of a planar molecule: 1e-9
    // is the rounding and the central differences of the model's Hessian.
    EXPECT_NEAR(dowling(constants_mhz(m), q.a), 0.0, 1e-9) << m.name;
    EXPECT_NE(q.a.delta_k(), 0.0);
  }
}

TEST(QuarticConstants, PlanarOblateTopKeepsItsRelation) {
  // For a planar oblate symmetric top, in-plane modes alone distort it and
  // I_c = 2 I_a, which leaves D_K = -(2 D_J + 3 D_JK) / 4 about c (Gordy and
  // Cook, ch. 8).
  const rotor::QuarticConstants q =
      rotor::quartic_constants(frame_of(test_force_field::planar_model(test_molecules::benzene())));
  EXPECT_EQ(q.type, rotor::RotorType::oblate_symmetric_top);
  ASSERT_TRUE(q.symmetric.has_value());
  const auto& s = *q.symmetric;
  EXPECT_NEAR(s.dk, -(2 * s.dj + 3 * s.djk) / 4, 1e-8 * std::fabs(s.dj));
  EXPECT_TRUE(q.has_a);
}

// Every constant of two results agrees to `tolerance` of the largest
// magnitude among them.
void expect_same(const rotor::QuarticConstants& x, const rotor::QuarticConstants& y,
                 double tolerance, const std::string& what) {
  ASSERT_EQ(x.type, y.type) << what;
  ASSERT_EQ(x.has_a, y.has_a) << what;
  ASSERT_EQ(x.symmetric.has_value(), y.symmetric.has_value()) << what;
  std::vector<double> vx = {x.a.dj, x.a.djk, x.a.dk, x.a.sj, x.a.sk,
                            x.s.dj, x.s.djk, x.s.dk, x.s.sj, x.s.sk};
  std::vector<double> vy = {y.a.dj, y.a.djk, y.a.dk, y.a.sj, y.a.sk,
                            y.s.dj, y.s.djk, y.s.dk, y.s.sj, y.s.sk};
  if (x.symmetric) {
    vx.insert(vx.end(), {x.symmetric->dj, x.symmetric->djk, x.symmetric->dk});
    vy.insert(vy.end(), {y.symmetric->dj, y.symmetric->djk, y.symmetric->dk});
  }
  double scale = 0;
  for (const double v : vx) {
    scale = std::max(scale, std::fabs(v));
  }
  for (std::size_t k = 0; k < vx.size(); ++k) {
    EXPECT_NEAR(vx[k], vy[k], tolerance * scale) << what << ", constant " << k;
  }
  ASSERT_EQ(x.wavenumbers.size(), y.wavenumbers.size());
  for (std::size_t k = 0; k < x.wavenumbers.size(); ++k) {
    EXPECT_NEAR(x.wavenumbers[k], y.wavenumbers[k], 1e-8) << what << ", mode " << k;
  }
}

TEST(QuarticConstants, SameForAnyAxesAndAnyOrderOfTheAtoms) {
  // Rotated and moved, with the Hessian rotated alike, and renumbered:
  // every constant the same to rounding (1e-9 of the largest). The
  // symmetric and spherical tops' axes are not unique, and whichever the
  // eigensolver takes, their constants must not change.
  const double axis[3] = {1, 2, 2}, shift[3] = {4, 3, 2};
  const test_force_field::Rotation r = test_force_field::rotation(0.7, axis);
  for (const Molecule& m : {test_molecules::water(), test_molecules::formaldehyde(),
                            test_molecules::methyl("CH3F", "F"), test_molecules::ammonia(),
                            test_molecules::methane()}) {
    const bool planar = m.name == "H2O" || m.name == "H2CO";
    const Model model =
        planar ? test_force_field::planar_model(m) : test_force_field::rigid_model(m);
    const rotor::QuarticConstants q = rotor::quartic_constants(frame_of(model));
    expect_same(q, rotor::quartic_constants(frame_of(test_force_field::turned(model, r, shift))),
                1e-9, m.name + " turned");
    std::vector<std::size_t> order;
    for (std::size_t k = m.masses.size(); k-- > 0;) {
      order.push_back(k);
    }
    expect_same(q, rotor::quartic_constants(frame_of(test_force_field::renumbered(model, order))),
                1e-9, m.name + " renumbered");
  }
}

TEST(QuarticConstants, SymmetricTopsAboutTheirUniqueAxis) {
  struct Case {
    Molecule molecule;
    rotor::RotorType type;
  };
  for (const Case& c :
       {Case{test_molecules::methyl("CH3F", "F"), rotor::RotorType::prolate_symmetric_top},
        Case{test_molecules::ammonia(), rotor::RotorType::oblate_symmetric_top},
        Case{test_molecules::methane(), rotor::RotorType::spherical_top}}) {
    const rotor::QuarticConstants q =
        rotor::quartic_constants(frame_of(test_force_field::rigid_model(c.molecule)));
    const std::string name = c.molecule.name;
    EXPECT_EQ(q.type, c.type) << name;
    ASSERT_TRUE(q.symmetric.has_value()) << name;
    EXPECT_GT(q.symmetric->dj, 0) << name;
    EXPECT_EQ(q.has_a, c.type == rotor::RotorType::oblate_symmetric_top) << name;
    if (c.type != rotor::RotorType::oblate_symmetric_top) {
      // No A reduction, and S's constants are those about the axis.
      EXPECT_EQ(q.a.reduction, rotor::Reduction::none) << name;
      EXPECT_EQ(q.s.reduction, rotor::Reduction::s) << name;
      EXPECT_EQ(q.s.dj, q.symmetric->dj) << name;
      EXPECT_EQ(q.s.djk, q.symmetric->djk) << name;
      EXPECT_EQ(q.s.dk, q.symmetric->dk) << name;
      EXPECT_EQ(q.s.d1(), 0.0) << name;
      EXPECT_EQ(q.s.d2(), 0.0) << name;
    }
  }
}

TEST(QuarticConstants, NearlySymmetricTopTendsToTheSymmetricTop) {
  // One H of CH3F made heavier by 1e-4 relative makes it an asymmetric top;
  // its S-reduced D_J, D_JK and D_K tend to the symmetric top's (to 1e-3
  // of each: the mass itself moves them by about 1e-4), and d1, d2 to 0
  // (below 1e-4 of D_J), while the A reduction's delta_K, with sigma near
  // 1e5, does not.
  const Model model = test_force_field::rigid_model(test_molecules::methyl("CH3F", "F"));
  const rotor::QuarticConstants q = rotor::quartic_constants(frame_of(model));
  Model heavier = model;
  heavier.molecule.masses[2] *= 1 + 1e-4;
  const rotor::QuarticConstants p = rotor::quartic_constants(frame_of(heavier));
  ASSERT_EQ(p.type, rotor::RotorType::asymmetric_top);
  ASSERT_TRUE(q.symmetric.has_value());
  const auto& s = *q.symmetric;
  EXPECT_NEAR(p.s.dj, s.dj, 1e-3 * std::fabs(s.dj));
  EXPECT_NEAR(p.s.djk, s.djk, 1e-3 * std::fabs(s.djk));
  EXPECT_NEAR(p.s.dk, s.dk, 1e-3 * std::fabs(s.dk));
  EXPECT_LT(std::fabs(p.s.d1()), 1e-4 * s.dj);
  EXPECT_LT(std::fabs(p.s.d2()), 1e-4 * s.dj);
  EXPECT_GT(std::fabs(p.a.delta_k()), s.dj);
}

// The levels of J = 1..jmax, all of them, MHz above 0_00; rigid for a
// Distortion of no reduction.
std::vector<double> levels(const std::vector<double>& abc, const rotor::Distortion& d, int jmax) {
  std::vector<double> e;
  for (int j = 1; j <= jmax; ++j) {
    const rotor::LevelsOfJ l = d.reduction == rotor::Reduction::none
                                   ? rotor::rotor_levels(abc.data(), j, false)
                                   : rotor::rotor_levels(abc.data(), j, false, d);
    e.insert(e.end(), l.energy.begin(), l.energy.end());
  }
  return e;
}

// x solving the 3 x 3 system m x = v, by Cramer's rule.
std::vector<double> solve3(const double (&m)[3][3], const double* v) {
  const auto det = [](const double(&a)[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  std::vector<double> x(3);
  for (int c = 0; c < 3; ++c) {
    double a[3][3];
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        a[i][j] = j == c ? v[i] : m[i][j];
      }
    }
    x[static_cast<std::size_t>(c)] = det(a) / det(m);
  }
  return x;
}

TEST(QuarticConstants, AAndSReductionsGiveTheSameLevels) {
  // The two reductions are one Hamiltonian through two unitary
  // transformations, which also shift A, B and C by amounts of the order of
  // the quartic constants: once the S levels have their own A, B, C
  // (fitted to the A levels by least squares, linear in the shifts), the
  // two agree to terms of sextic order. Up to J = 6, what remains is below
  // 1e-5 of what the distortion moves the levels by (2e-6 for water, 4e-7
  // for formaldehyde); a wrong sign or factor in either reduction leaves
  // 1e-3 of it in water.
  constexpr int jmax = 6;
  // The model force field made 100 times as stiff, distortions of real
  // molecules' size: the terms of sextic order fall with its square.
  constexpr double stiffer = 100;
  for (const Molecule& m : {test_molecules::water(), test_molecules::formaldehyde()}) {
    Model model = test_force_field::planar_model(m);
    for (double& h : model.hessian) {
      h *= stiffer;
    }
    const rotor::QuarticConstants q = rotor::quartic_constants(frame_of(model));
    const std::vector<double> abc = constants_mhz(m);
    const std::vector<double> ea = levels(abc, q.a, jmax), es = levels(abc, q.s, jmax);
    const std::vector<double> rigid = levels(abc, rotor::Distortion(), jmax);
    std::vector<std::vector<double>> slope;
    for (std::size_t g = 0; g < 3; ++g) {
      std::vector<double> up = abc, down = abc;
      const double step = 1e-4 * abc[g];
      up[g] += step;
      down[g] -= step;
      const std::vector<double> eu = levels(up, rotor::Distortion(), jmax),
                                ed = levels(down, rotor::Distortion(), jmax);
      slope.emplace_back(eu.size());
      for (std::size_t k = 0; k < eu.size(); ++k) {
        slope[g][k] = (eu[k] - ed[k]) / (2 * step);
      }
    }
    double normal[3][3] = {}, rhs[3] = {};
    for (std::size_t k = 0; k < ea.size(); ++k) {
      for (std::size_t g = 0; g < 3; ++g) {
        rhs[g] += slope[g][k] * (ea[k] - es[k]);
        for (std::size_t h = 0; h < 3; ++h) {
          normal[g][h] += slope[g][k] * slope[h][k];
        }
      }
    }
    const std::vector<double> shift = solve3(normal, rhs);
    double remaining = 0, moved = 0;
    for (std::size_t k = 0; k < ea.size(); ++k) {
      double fitted = es[k];
      for (std::size_t g = 0; g < 3; ++g) {
        fitted += shift[g] * slope[g][k];
      }
      remaining = std::max(remaining, std::fabs(ea[k] - fitted));
      moved = std::max(moved, std::fabs(ea[k] - rigid[k]));
    }
    EXPECT_LT(remaining, 1e-5 * moved) << m.name;
  }
}

// The diatomic of diatomic() whose one mode has the wavenumber nu, cm-1,
// negative for an imaginary one.
Model diatomic_of_wavenumber(double nu) {
  Model m = diatomic("H", "Cl", 1.2746, 1.0);
  const double mu =
      m.molecule.masses[0] * m.molecule.masses[1] / (m.molecule.masses[0] + m.molecule.masses[1]);
  const double k = (nu < 0 ? -1 : 1) * (nu / wavenumber_unit) * (nu / wavenumber_unit) * mu;
  for (double& h : m.hessian) {
    h *= k;
  }
  return m;
}

std::string error_of(const Model& m) {
  try {
    rotor::quartic_constants(frame_of(m));
  } catch (const rotor::Error& e) {
    return e.what();
  }
  return "no error";
}

TEST(QuarticConstants, ASaddlePointIsAnError) {
  EXPECT_EQ(error_of(diatomic_of_wavenumber(-857.3)),
            "mode 1 has an imaginary wavenumber, 857.3i cm-1: the geometry is not a minimum");
  // Water whose H-H spring pulls the H together: the bend, printed last, is
  // the imaginary mode.
  const Molecule water = test_molecules::water();
  std::vector<test_force_field::Term> terms = test_force_field::all_pairs(water);
  terms.back().k = -0.5;
  const Model model{water, test_force_field::hessian(water, terms)};
  rotor::Frame f = frame_of(model);
  const rotor::NormalModes modes = rotor::normal_modes(f);
  ASSERT_EQ(modes.count(), 3u);
  ASSERT_LT(modes.wavenumbers[2], -20);
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", -modes.wavenumbers[2]);
  EXPECT_EQ(error_of(model), std::string("mode 3 has an imaginary wavenumber, ") + text +
                                 "i cm-1: the geometry is not a minimum");
}

TEST(QuarticConstants, SoftModesAreWarnedOf) {
  struct Case {
    double nu;
    const char* warning;
  };
  for (const Case& c : {Case{10.0,
                             "mode 1 has a wavenumber of 10.0 cm-1: the quartic constants "
                             "are unreliable"},
                        Case{-15.0,
                             "mode 1 has a wavenumber of 15.0i cm-1: the quartic "
                             "constants are unreliable"}}) {
    const rotor::QuarticConstants q =
        rotor::quartic_constants(frame_of(diatomic_of_wavenumber(c.nu)));
    EXPECT_THAT(q.warnings, testing::ElementsAre(c.warning));
    // 1e-9 cm-1: rounding.
    EXPECT_NEAR(q.wavenumbers[0], c.nu, 1e-9);
  }
}

TEST(QuarticConstants, ASingleAtomHasNone) {
  Model atom;
  test_molecules::add(atom.molecule, "Ar", 0, 0, 0);
  atom.hessian.assign(9, 0.0);
  EXPECT_EQ(error_of(atom), "a single atom has no centrifugal distortion");
}

TEST(QuarticConstants, AModeOfNoWavenumberIsAnError) {
  EXPECT_EQ(error_of(diatomic("H", "Cl", 1.2746, 0.0)),
            "mode 1 has a wavenumber of 0 cm-1: the quartic constants are infinite");
}

// The numbers of a file after its first line that begins with `after`, up
// to the next line that begins with '$' or the end.
std::vector<double> numbers_after(const std::string& path, const std::string& after) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line) && line.rfind(after, 0) != 0) {
  }
  std::vector<double> out;
  while (std::getline(in, line) && line.rfind("$", 0) != 0) {
    std::istringstream fields(line);
    double v;
    while (fields >> v) {
      out.push_back(v);
    }
  }
  return out;
}

// The projected wavenumbers that xtb prints last ("eigval :" lines after
// "projected vibrational frequencies"), without those of the rigid motions.
std::vector<double> xtb_wavenumbers(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::vector<double> out;
  bool in_block = false;
  while (std::getline(in, line)) {
    if (line.find("projected vibrational frequencies") != std::string::npos) {
      out.clear();
      in_block = true;
    } else if (in_block && line.rfind("eigval :", 0) == 0) {
      std::istringstream fields(line.substr(8));
      double v;
      while (fields >> v) {
        if (std::fabs(v) > 1.0) {
          out.push_back(v);
        }
      }
    } else {
      in_block = false;
    }
  }
  std::sort(out.rbegin(), out.rend());
  return out;
}

TEST(QuarticConstants, WaterFromXtbsHessian) {
  if (std::system("command -v xtb > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xtb is not on PATH";
  }
  ScratchDir dir;
  dir.write("mol.xyz",
            "3\nwater\nO 0 0 0.118941\nH 0 0.755981 -0.475764\nH 0 -0.755981 -0.475764\n");
  const std::string command =
      "cd '" + dir.path() + "' && OMP_NUM_THREADS=1 xtb mol.xyz --ohess > out.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "xtb failed, see " << dir.path();
  std::ifstream xyz(dir.path() + "/xtbopt.xyz");
  Model model;
  std::string line;
  std::getline(xyz, line);
  std::getline(xyz, line);
  std::string symbol;
  double x, y, z;
  while (xyz >> symbol >> x >> y >> z) {
    test_molecules::add(model.molecule, symbol.c_str(), x, y, z);
  }
  ASSERT_EQ(model.molecule.natoms(), 3);
  model.hessian = numbers_after(dir.path() + "/hessian", "$hessian");
  ASSERT_EQ(model.hessian.size(), 81u);
  const rotor::QuarticConstants q = rotor::quartic_constants(frame_of(model));
  const std::vector<double> printed = xtb_wavenumbers(dir.path() + "/out.txt");
  ASSERT_EQ(printed.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    // xtb prints two decimals, with its own masses: 0.5 cm-1.
    EXPECT_NEAR(q.wavenumbers[k], printed[k], 0.5) << "mode " << k + 1;
  }
  ASSERT_TRUE(q.has_a);
  EXPECT_NEAR(dowling(constants_mhz(model.molecule), q.a), 0.0, 1e-9);
  EXPECT_TRUE(q.warnings.empty());
}

}  // namespace
