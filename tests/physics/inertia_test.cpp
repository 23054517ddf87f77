#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "rotor/rotor.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double mass_c = 12.0;
constexpr double mass_h = 1.00782503207;
constexpr double mass_o = 15.99491461956;
constexpr double mass_f = 18.99840322;

struct Molecule {
  std::vector<double> masses;
  std::vector<double> coords;
  std::int32_t natoms() const { return static_cast<std::int32_t>(masses.size()); }
};

std::vector<double> rotational_constants(const Molecule& m) {
  double com[3];
  std::vector<double> rotc(3);
  rotor::calc_com(m.coords.data(), m.masses.data(), com, m.natoms(), 3);
  rotor::calc_rotc(m.masses.data(), m.coords.data(), com, rotc.data(), m.natoms(), 3);
  return rotc;
}

TEST(CalcCom, IsTheMassWeightedCentre) {
  const double one[] = {1.5, -2.0, 3.25};
  const double mass_one[] = {mass_o};
  double com[3];
  rotor::calc_com(one, mass_one, com, 1, 3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(com[k], one[k], 1e-15) << "a single atom is its own centre, to rounding";
  }

  const double pair[] = {1.0, 2.0, 3.0, 3.0, -2.0, 5.0};
  const double equal[] = {2.0, 2.0};
  rotor::calc_com(pair, equal, com, 2, 3);
  EXPECT_EQ(com[0], 2.0);
  EXPECT_EQ(com[1], 0.0);
  EXPECT_EQ(com[2], 4.0);

  // Stride 4: the fourth coordinate of each row takes no part.
  const double rows[] = {0.0, 0.0, 0.0, 99.0, 4.0, 8.0, -4.0, 99.0};
  const double masses[] = {1.0, 3.0};
  rotor::calc_com(rows, masses, com, 2, 4);
  EXPECT_EQ(com[0], 3.0);
  EXPECT_EQ(com[1], 6.0);
  EXPECT_EQ(com[2], -3.0);

  rotor::calc_com(nullptr, nullptr, com, 0, 3);
  EXPECT_TRUE(std::isnan(com[0]) && std::isnan(com[1]) && std::isnan(com[2]));
}

TEST(Distance, IsEuclidean) {
  const double origin[] = {0.0, 0.0, 0.0};
  const double p[] = {3.0, 4.0, 0.0};
  EXPECT_EQ(rotor::distance(origin, p, 3), 5.0);
  EXPECT_EQ(rotor::distance(p, p, 3), 0.0);
  EXPECT_EQ(rotor::distance(origin, p, 1), 3.0);
  EXPECT_EQ(rotor::distance(origin, p, 0), 0.0);
}

TEST(CalcMoi, FollowsTheRigidBodyFormula) {
  const double coords[] = {-1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
  const double masses[] = {1.0, 1.0};
  const double centre[] = {0.0, 0.0, 0.0};
  const double diagonal[] = {0.0, 2.0, 2.0};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(rotor::calc_moi(i, j, masses, coords, centre, 2, 3), i == j ? diagonal[i] : 0.0);
    }
  }
  // One atom at (1, 2, 3): diagonal m (d^2 - x_i^2), off-diagonal -m x_i x_j.
  const double atom[] = {1.0, 2.0, 3.0};
  const double m[] = {2.0};
  EXPECT_EQ(rotor::calc_moi(0, 0, m, atom, centre, 1, 3), 26.0);
  EXPECT_EQ(rotor::calc_moi(2, 2, m, atom, centre, 1, 3), 10.0);
  EXPECT_EQ(rotor::calc_moi(0, 1, m, atom, centre, 1, 3), -4.0);
  EXPECT_EQ(rotor::calc_moi(2, 1, m, atom, centre, 1, 3), -12.0);
  // The -1.0 mass of an unknown symbol counts with its sign.
  const double negative[] = {-1.0};
  EXPECT_EQ(rotor::calc_moi(0, 0, negative, atom, centre, 1, 3), -13.0);
  EXPECT_EQ(rotor::calc_moi(0, 0, m, atom, atom, 1, 3), 0.0) << "an atom at the centre";
  EXPECT_EQ(rotor::calc_moi(1, 1, m, atom, centre, 0, 3), 0.0) << "no atoms";
}

std::uint64_t bits(double x) {
  return std::bit_cast<std::uint64_t>(x);
}

TEST(CalcTensor, IsBitIdenticalToElementByElementSums) {
  // Random clusters near and far from the origin, with masses from the table:
  // the one-pass tensor must keep each element's own sum in atom order.
  std::mt19937_64 rng(20261221);
  const double table[] = {mass_h, 2.0141017778, mass_c, 14.003074, mass_o, mass_f, 31.972070999};
  for (double offset : {0.0, 1e3, -7.5e5}) {
    for (int natoms : {1, 2, 7, 1000}) {
      std::uniform_real_distribution<double> coordinate(offset - 20.0, offset + 20.0);
      std::vector<double> masses(static_cast<std::size_t>(natoms));
      std::vector<double> coords(3 * masses.size());
      for (double& m : masses) {
        m = table[rng() % 7];
      }
      for (double& x : coords) {
        x = coordinate(rng);
      }
      double com[3];
      rotor::calc_com(coords.data(), masses.data(), com, natoms, 3);
      double tensor[9];
      rotor::calc_tensor(masses.data(), coords.data(), com, tensor, natoms, 3);
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
          const double moi = rotor::calc_moi(i, j, masses.data(), coords.data(), com, natoms, 3);
          EXPECT_EQ(bits(tensor[3 * i + j]), bits(moi))
              << "element " << i << j << ", " << natoms << " atoms near " << offset;
        }
      }
    }
  }
}

TEST(GetUpperT, PacksTheUpperTriangleColumnByColumn) {
  const double tensor[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  double packed[6];
  rotor::get_upper_t(tensor, packed);
  EXPECT_THAT(packed, ::testing::ElementsAre(0, 1, 4, 2, 5, 8));
}

TEST(CalcPmoi, GivesEigenvaluesAscending) {
  double pmoi[3];
  const double diagonal[] = {3, 0, 0, 0, 1, 0, 0, 0, 2};
  rotor::calc_pmoi(diagonal, pmoi);
  EXPECT_THAT(pmoi, ::testing::ElementsAre(1, 2, 3));

  const double zero[9] = {};
  rotor::calc_pmoi(zero, pmoi);
  EXPECT_THAT(pmoi, ::testing::ElementsAre(0, 0, 0));

  // [[2,1,0],[1,2,0],[0,0,5]] has eigenvalues 1, 3, 5; LAPACK is accurate to
  // a few ulps of the norm.
  const double coupled[] = {2, 1, 0, 1, 2, 0, 0, 0, 5};
  rotor::calc_pmoi(coupled, pmoi);
  EXPECT_NEAR(pmoi[0], 1.0, 1e-14);
  EXPECT_NEAR(pmoi[1], 3.0, 1e-14);
  EXPECT_NEAR(pmoi[2], 5.0, 1e-14);
}

// Published constants rescaled to our conversion constant; the sources and
// rescaled values are those of the project's reference table.
TEST(CalcRotc, AgreesWithPublishedConstants) {
  // Methane, a spherical top. Psi4 test suite, tests/scf-auto-cholesky:
  // 159138.84489 MHz with K = 505379.008847 MHz u A^2, rescaled 159.142575 GHz.
  // The geometry fixes it to about 1e-9 relative; 1e-6 GHz is the printed precision.
  const double a = 0.887560431745;
  const double z = 0.6276;
  const Molecule methane{{mass_c, mass_h, mass_h, mass_h, mass_h},
                         {0, 0, 0, a, 0, z, -a, 0, z, 0, a, -z, 0, -a, -z}};
  for (double b : rotational_constants(methane)) {
    EXPECT_NEAR(b, 159.142575, 1e-6);
  }

  // Hydrogen fluoride, linear. Psi4 tests/scf-guess: B = C = 649753.63037 MHz,
  // rescaled 649.768861 GHz; the zero moment gives inf.
  const Molecule hf{{mass_f, mass_h}, {0, 0, -0.045413571099, 0, 0, 0.856086428901}};
  const std::vector<double> hf_rotc = rotational_constants(hf);
  EXPECT_EQ(hf_rotc[0], inf);
  EXPECT_NEAR(hf_rotc[1], 649.768861, 2e-6);
  EXPECT_NEAR(hf_rotc[2], 649.768861, 2e-6);

  // Water. Gaussian 16 log, cclib-data Gaussian/Gaussian16/water.log:
  // 798.2596261, 438.7129527, 283.1160881 GHz with K = 505.379009217,
  // rescaled 798.278337, 438.723236, 283.122724. The log prints the geometry
  // to six decimals only, which allows about 5e-7 relative.
  const Molecule water{{mass_o, mass_h, mass_h},
                       {0, 0, 0.118941, 0, 0.755981, -0.475764, 0, -0.755981, -0.475764}};
  const std::vector<double> water_rotc = rotational_constants(water);
  EXPECT_NEAR(water_rotc[0], 798.278337, 798.278337 * 5e-7);
  EXPECT_NEAR(water_rotc[1], 438.723236, 438.723236 * 5e-7);
  EXPECT_NEAR(water_rotc[2], 283.122724, 283.122724 * 5e-7);
}

TEST(CalcRotc, EqualUnitMassesGiveHalfTheConversionConstant) {
  const Molecule pair{{1.0, 1.0}, {-1, 0, 0, 1, 0, 0}};
  EXPECT_THAT(rotational_constants(pair),
              ::testing::ElementsAre(inf, rotor::rotc_conversion / 2, rotor::rotc_conversion / 2));
}

// Carbon dioxide with C=O 1.16 A along the unit vector u, centred on c.
Molecule carbon_dioxide(const double* c, const double* u) {
  Molecule m{{mass_o, mass_c, mass_o}, {}};
  for (double t : {-1.16, 0.0, 1.16}) {
    for (int k = 0; k < 3; ++k) {
      m.coords.push_back(c[k] + t * u[k]);
    }
  }
  return m;
}

TEST(CalcRotc, ZeroMomentOfALinearMoleculeGivesInf) {
  // B of CO2 by hand: I = 2 m_O (1.16 A)^2.
  const double b = rotor::rotc_conversion / (2 * mass_o * 1.16 * 1.16);
  const double origin[] = {0, 0, 0};
  const double far[] = {123.456, -789.012, 345.678};
  const double very_far[] = {1e7, -3e6, 5e5};
  const double r = 1.0 / std::sqrt(3.0);
  const double axis[] = {1, 0, 0};
  const double diagonal[] = {r, r, r};
  const double tilted[] = {0.6, 0.8, 0.0};
  for (const double* centre : {origin, far, very_far}) {
    for (const double* u : {axis, diagonal, tilted}) {
      const std::vector<double> rotc = rotational_constants(carbon_dioxide(centre, u));
      EXPECT_EQ(rotc[0], inf);
      // At 1e7 A the atoms' positions hold about 9 digits of the 1.16 A bond.
      EXPECT_NEAR(rotc[1], b, b * 1e-8);
      EXPECT_NEAR(rotc[2], b, b * 1e-8);
    }
  }
}

TEST(CalcRotc, LinearChainsInAnyPlacementGiveInf) {
  // Random chains of 1 to 60 atoms along random directions, centred up to
  // 1e7 A from the origin: the zero moment must never come out as a finite
  // (huge, or negative) constant, and the other two must be positive.
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const double table[] = {mass_h, 2.0141017778, mass_c, 14.003074, mass_o, mass_f, 31.972070999};
  for (int trial = 0; trial < 20000; ++trial) {
    const auto natoms = static_cast<int>(rng() % 60) + 1;
    const double distance = std::pow(10.0, static_cast<double>(rng() % 8));
    const double centre[] = {unit(rng) * distance, unit(rng) * distance, unit(rng) * distance};
    double u[] = {unit(rng), unit(rng), unit(rng)};
    const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    Molecule chain;
    for (int k = 0; k < natoms; ++k) {
      chain.masses.push_back(table[rng() % 7]);
      const double t = unit(rng) * 1.5 * natoms;
      for (int j = 0; j < 3; ++j) {
        chain.coords.push_back(centre[j] + t * u[j] / length);
      }
    }
    const std::vector<double> rotc = rotational_constants(chain);
    ASSERT_EQ(rotc[0], inf) << natoms << " atoms, " << distance << " A out, trial " << trial;
    ASSERT_GT(rotc[1], 0.0) << trial;
    ASSERT_GT(rotc[2], 0.0) << trial;
  }
}

TEST(CalcRotc, SingleAtomAnywhereGivesInf) {
  for (double x : {0.0, 1.234, -5678.9, 3.3e7}) {
    const Molecule atom{{31.972070999}, {x, -2.5 * x, 9.1011}};
    EXPECT_THAT(rotational_constants(atom), ::testing::Each(inf)) << x;
  }
  EXPECT_THAT(rotational_constants(Molecule{}), ::testing::Each(inf)) << "no atoms";
}

TEST(CalcRotc, TinyRealMomentStaysFinite) {
  // O=C=O bent by 0.01 degrees in the xy plane: O at (+-a, h), C at the
  // origin. x is a principal axis and I_x = 2 m_O (h - y0)^2 + m_C y0^2 with
  // y0 the centre's y. The computed moment loses about eps a^2 / I_x, 3e-9
  // relative, to cancellation; 1e-6 relative leaves room.
  const double half_bend = 0.005 * std::acos(-1.0) / 180.0;
  const double a = 1.16 * std::cos(half_bend);
  const double h = 1.16 * std::sin(half_bend);
  const Molecule bent{{mass_o, mass_c, mass_o}, {-a, h, 0, 0, 0, 0, a, h, 0}};
  const double y0 = 2 * mass_o * h / (2 * mass_o + mass_c);
  const double moment = 2 * mass_o * (h - y0) * (h - y0) + mass_c * y0 * y0;
  const std::vector<double> rotc = rotational_constants(bent);
  EXPECT_NEAR(rotc[0], rotor::rotc_conversion / moment, rotor::rotc_conversion / moment * 1e-6);
  EXPECT_GT(rotc[0], 1e9);
}

TEST(CalcRotc, MoleculeFarFromTheOriginKeepsItsConstants) {
  // Water moved 1e7 A along each axis: every moment is real, however small
  // against sum m |r|^2 (about 1e16 u A^2 here). Moving the atoms rounds
  // their positions to about 2e-9 A, 1e-8 relative to the bonds.
  Molecule water{{mass_o, mass_h, mass_h},
                 {0, 0, 0.118941, 0, 0.755981, -0.475764, 0, -0.755981, -0.475764}};
  const std::vector<double> near = rotational_constants(water);
  for (double& x : water.coords) {
    x += 1e7;
  }
  const std::vector<double> moved = rotational_constants(water);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(moved[k], near[k], near[k] * 1e-7);
  }
}

// The principal moments by the two-pass sum in long double: the centre,
// then the tensor about it, then its eigenvalues by LAPACK in double, of a
// tensor good to long double's rounding.
std::vector<double> long_double_moments(const Molecule& m) {
  long double total = 0;
  long double c[3] = {0, 0, 0};
  for (std::size_t k = 0; k < m.masses.size(); ++k) {
    total += m.masses[k];
    for (int i = 0; i < 3; ++i) {
      c[i] += static_cast<long double>(m.masses[k]) * m.coords[3 * k + static_cast<std::size_t>(i)];
    }
  }
  for (long double& x : c) {
    x /= total;
  }
  long double t[3][3] = {};
  for (std::size_t k = 0; k < m.masses.size(); ++k) {
    long double d[3];
    for (int i = 0; i < 3; ++i) {
      d[i] = m.coords[3 * k + static_cast<std::size_t>(i)] - c[i];
    }
    const long double d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        t[i][j] += m.masses[k] * ((i == j ? d2 : 0.0L) - d[i] * d[j]);
      }
    }
  }
  double tensor[9];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      tensor[3 * i + j] = static_cast<double>(t[i][j]);
    }
  }
  std::vector<double> pmoi(3);
  rotor::calc_pmoi(tensor, pmoi.data());
  return pmoi;
}

// A tight cluster far out: 1,000,000 atoms within 5 mA of a point 1e6 A
// from the origin, heavy and light mixed. Its moments are real (about 1e1
// u A^2 against sum m |r|^2 of 1e19), and each constant is within 1e-6 of
// the long-double two-pass one; none is inf.
TEST(CalcRotc, ATightClusterFarOutKeepsEveryMoment) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> jitter(-0.005, 0.005);
  Molecule cluster;
  const double table[] = {mass_h, mass_c, mass_o, 31.972070999};
  for (int k = 0; k < 1000000; ++k) {
    cluster.masses.push_back(table[k % 4]);
    cluster.coords.push_back(1e6 + jitter(rng));
    cluster.coords.push_back(-1e6 + 0.5 * jitter(rng));
    cluster.coords.push_back(1e6 + 0.25 * jitter(rng));
  }
  const std::vector<double> rotc = rotational_constants(cluster);
  const std::vector<double> moments = long_double_moments(cluster);
  // The blocks about their own centroids are at least as close to the
  // long-double sum as the two passes about the centre of mass.
  double com[3];
  double two_pass[3];
  rotor::calc_com(cluster.coords.data(), cluster.masses.data(), com,
                  static_cast<std::int32_t>(cluster.masses.size()), 3);
  rotor::calc_rotc(cluster.masses.data(), cluster.coords.data(), com, two_pass,
                   static_cast<std::int32_t>(cluster.masses.size()), 3);
  for (int k = 0; k < 3; ++k) {
    const double reference = rotor::rotc_conversion / moments[static_cast<std::size_t>(k)];
    EXPECT_NEAR(rotc[static_cast<std::size_t>(k)], reference, reference * 1e-6) << k;
    EXPECT_LE(std::fabs(rotc[static_cast<std::size_t>(k)] - reference),
              std::fabs(two_pass[k] - reference) + 1e-15 * reference)
        << k;
  }
  // The same cluster squeezed onto a line along x stays linear: its zero
  // moment is inf, far out and with a million atoms.
  for (std::size_t k = 0; k < cluster.masses.size(); ++k) {
    cluster.coords[3 * k + 1] = -1e6;
    cluster.coords[3 * k + 2] = 1e6;
  }
  EXPECT_EQ(rotational_constants(cluster)[0], inf);
  // And a line of 200,000 atoms along a diagonal, 1e6 A out, its
  // coordinates rounded off the line by the decimals: inf too.
  Molecule diagonal;
  for (int k = 0; k < 200000; ++k) {
    diagonal.masses.push_back(table[k % 4]);
    const double t = 1.3 * k / std::sqrt(3.0);
    for (const double base : {1e6, -2e6, 3e6}) {
      diagonal.coords.push_back(base + t);
    }
  }
  const std::vector<double> line = rotational_constants(diagonal);
  EXPECT_EQ(line[0], inf);
  EXPECT_GT(line[1], 0.0);
}

TEST(CalcRotc, NeedsThreeCoordinatesPerAtom) {
  const double coords[4] = {};
  const double masses[1] = {1.0};
  const double com[3] = {};
  double rotc[3];
  EXPECT_THROW(rotor::calc_rotc(masses, coords, com, rotc, 1, 4), rotor::Error);
}

}  // namespace

// Rotational constants of molecules with heavy atoms and isotopes, read from
// XYZ text, against closed forms evaluated with independent masses.
namespace {

// Atomic masses in u from AME2020, M. Wang et al., Chin. Phys. C 45, 030003
// (2021), to six decimals: a relative error below 1e-7 in every constant.
constexpr double ame_1h = 1.007825;
constexpr double ame_2h = 2.014102;
constexpr double ame_12c = 12.0;
constexpr double ame_13c = 13.003355;
constexpr double ame_35cl = 34.968853;
constexpr double ame_37cl = 36.965903;
constexpr double ame_79br = 78.918338;
constexpr double ame_127i = 126.904473;

constexpr double tolerance = 1e-6;  // relative, above the 1e-7 of the masses

std::string number(double x) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, x);
  return std::string(text, result.ptr);
}

struct Atom {
  const char* symbol;
  double x, y, z;
};

std::vector<double> constants_of(const std::vector<Atom>& atoms) {
  std::string text = std::to_string(atoms.size()) + "\ntitle\n";
  for (const Atom& a : atoms) {
    text +=
        std::string(a.symbol) + " " + number(a.x) + " " + number(a.y) + " " + number(a.z) + "\n";
  }
  std::vector<char> symbols;
  std::vector<double> masses;
  std::vector<double> coords;
  rotor::parse_xyz(text, "mol.xyz", symbols, masses, coords, rotor::count_from_file, 3);
  const auto n = static_cast<std::int32_t>(symbols.size());
  double com[3];
  std::vector<double> rotc(3);
  rotor::calc_com(coords.data(), masses.data(), com, n, 3);
  rotor::calc_rotc(masses.data(), coords.data(), com, rotc.data(), n, 3);
  return rotc;
}

TEST(ClosedForm, DiatomicsAreKOverMuRSquared) {
  const struct {
    const char* a;
    const char* b;
    double mass_a, mass_b, bond;  // u, u, angstrom
  } cases[] = {
      {"H", "Cl", ame_1h, ame_35cl, 1.2746},   {"H", "37Cl", ame_1h, ame_37cl, 1.2746},
      {"D", "Cl", ame_2h, ame_35cl, 1.2746},   {"H1", "Br2", ame_1h, ame_79br, 1.4145},
      {"I", "Cl", ame_127i, ame_35cl, 2.3209}, {"2H", "35Cl", ame_2h, ame_35cl, 1.2746},
  };
  for (const auto& c : cases) {
    const double mu = c.mass_a * c.mass_b / (c.mass_a + c.mass_b);
    const double b = rotor::rotc_conversion / (mu * c.bond * c.bond);
    const std::vector<double> rotc = constants_of({{c.a, 0, 0, 0}, {c.b, 0, 0, c.bond}});
    EXPECT_TRUE(std::isinf(rotc[0])) << c.a << c.b;
    EXPECT_NEAR(rotc[1] / b, 1.0, tolerance) << c.a << c.b;
    EXPECT_NEAR(rotc[2] / b, 1.0, tolerance) << c.a << c.b;
  }
}

// A prolate symmetric top: C and Br on the z axis, three H in a ring of radius
// rho below C. I_A = 3 m_H rho^2 and I_B = I_C = sum m (z - z_com)^2 +
// 3/2 m_H rho^2.
TEST(ClosedForm, MethylBromideIsAProlateTop) {
  const double z_br = 1.934;
  const double z_h = -0.36;
  const double rho = 1.03;
  const double pi = std::acos(-1.0);
  for (const bool labelled : {false, true}) {
    const double m_c = labelled ? ame_13c : ame_12c;
    const double m_total = m_c + ame_79br + 3 * ame_1h;
    const double z_com = (ame_79br * z_br + 3 * ame_1h * z_h) / m_total;
    const double i_a = 3 * ame_1h * rho * rho;
    const double i_b = m_c * z_com * z_com + ame_79br * (z_br - z_com) * (z_br - z_com) +
                       3 * ame_1h * (z_h - z_com) * (z_h - z_com) + 1.5 * ame_1h * rho * rho;
    std::vector<Atom> atoms = {{labelled ? "13C" : "C", 0, 0, 0},
                               {labelled ? "79Br" : "Br", 0, 0, z_br}};
    for (int k = 0; k < 3; ++k) {
      atoms.push_back({"H", rho * std::cos(2 * pi * k / 3), rho * std::sin(2 * pi * k / 3), z_h});
    }
    const std::vector<double> rotc = constants_of(atoms);
    EXPECT_NEAR(rotc[0] / (rotor::rotc_conversion / i_a), 1.0, tolerance) << labelled;
    EXPECT_NEAR(rotc[1] / (rotor::rotc_conversion / i_b), 1.0, tolerance) << labelled;
    EXPECT_NEAR(rotc[2] / (rotor::rotc_conversion / i_b), 1.0, tolerance) << labelled;
  }
}

}  // namespace
