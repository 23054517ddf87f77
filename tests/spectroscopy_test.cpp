/*
 * Checks how rotational constants are sorted into rotor types, the asymmetry parameter computed
 * from them, and the lookups between nuclides and their masses. The rotor cases sit just inside
 * and just outside a relative tolerance of 1e-6, and the symmetric tops of the second test are
 * slightly split so that the tolerance matters there too. The nuclide tests compare masses with
 * exact equality, going from element to isotopes and from symbol to mass and back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "rotor/rotor.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

TEST(ClassifyRotor, NamesTheTypeWithinTheTolerance) {
  using rotor::RotorType;
  // The tolerance is relative: B raised by 0.9e-6 of itself still equals C, while 2e-6 makes the
  // top asymmetric. In the split spherical case A and C differ by 4e-6 / 5 = 8e-7, still inside.
  const struct {
    double rotc[3];
    RotorType type;
  } cases[] = {
      {{inf, 6.1, 6.1}, RotorType::linear},
      {{inf, inf, inf}, RotorType::linear},  // a single atom
      {{5.0, 5.0, 5.0}, RotorType::spherical_top},
      {{5.0 + 4e-6, 5.0 + 2e-6, 5.0}, RotorType::spherical_top},
      {{157.56, 13.2938, 13.2938}, RotorType::prolate_symmetric_top},
      {{157.56, 13.2938 * (1 + 0.9e-6), 13.2938}, RotorType::prolate_symmetric_top},
      {{157.56, 13.2938 * (1 + 2e-6), 13.2938}, RotorType::asymmetric_top},
      {{10.38, 10.38, 5.19}, RotorType::oblate_symmetric_top},
      {{10.38 * (1 + 0.9e-6), 10.38, 5.19}, RotorType::oblate_symmetric_top},
      {{798.28, 438.72, 283.12}, RotorType::asymmetric_top},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rotor::classify_rotor(c.rotc), c.type)
        << c.rotc[0] << " " << c.rotc[1] << " " << c.rotc[2];
  }
}

// The plain formula (2B - A - C) / (A - C) would give about -1 + 9e-8 for this prolate top, so
// exact equality holds only if near-equal constants are treated as equal.
TEST(RayKappa, IsExactForSymmetricTops) {
  const double prolate[] = {157.56, 13.2938 * (1 + 5e-7), 13.2938};
  const double oblate[] = {10.38 * (1 + 5e-7), 10.38, 5.19};
  EXPECT_EQ(rotor::ray_kappa(prolate), -1.0);
  EXPECT_EQ(rotor::ray_kappa(oblate), 1.0);
  const double asymmetric[] = {8.0, 5.0, 4.0};
  EXPECT_EQ(rotor::ray_kappa(asymmetric), -0.5);  // (10 - 8 - 4) / 4, exact
  const double linear[] = {inf, 6.1, 6.1};
  const double spherical[] = {5.0, 5.0, 5.0};
  // Neither has a defined value: the formula is infinity over infinity for the linear rotor and 0
  // / 0 for the spherical top.
  EXPECT_TRUE(std::isnan(rotor::ray_kappa(linear)));
  EXPECT_TRUE(std::isnan(rotor::ray_kappa(spherical)));
}

// Collects the mass numbers in the order given, and checks on the way that each stored mass is the
// one nuclide_mass returns.
std::vector<std::int32_t> mass_numbers(const std::vector<rotor::Nuclide>& nuclides) {
  std::vector<std::int32_t> a;
  for (const rotor::Nuclide& n : nuclides) {
    a.push_back(n.a);
    EXPECT_EQ(n.mass, rotor::nuclide_mass(n.z, n.a));
  }
  return a;
}

TEST(NaturalIsotopes, AscendByMassNumber) {
  using ::testing::ElementsAre;
  EXPECT_THAT(mass_numbers(rotor::natural_isotopes(1)), ElementsAre(1, 2));
  EXPECT_THAT(mass_numbers(rotor::natural_isotopes(8)), ElementsAre(16, 17, 18));
  EXPECT_THAT(mass_numbers(rotor::natural_isotopes(16)), ElementsAre(32, 33, 34, 36));
  EXPECT_THAT(mass_numbers(rotor::natural_isotopes(9)), ElementsAre(19));
  EXPECT_THAT(mass_numbers(rotor::natural_isotopes(43)), ElementsAre());  // Tc
  EXPECT_THAT(mass_numbers(rotor::natural_isotopes(0)), ElementsAre());
}

TEST(NuclideOfMass, FindsWhatTheReaderStored) {
  // Tc has no natural isotopes, as the test above shows, so the search by mass must reach beyond
  // the natural ones.
  for (const char* symbol : {"H", "D", "T", "C", "13C", "Cl", "37Cl", "Og", "Tc", "U"}) {
    rotor::Nuclide parsed;
    ASSERT_EQ(rotor::parse_symbol(symbol, parsed), rotor::SymbolFault::none);
    const std::optional<rotor::Nuclide> found = rotor::nuclide_of_mass(parsed.mass);
    ASSERT_TRUE(found) << symbol;
    EXPECT_EQ(found->z, parsed.z) << symbol;
    EXPECT_EQ(found->a, parsed.a) << symbol;
  }
  EXPECT_FALSE(rotor::nuclide_of_mass(12.5));
}

}  // namespace
