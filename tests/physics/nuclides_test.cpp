/*
 * Checks the nuclide tables in both directions: from an atomic number to its natural isotopes, and
 * from a mass back to the nuclide that a symbol was parsed to.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "rotor/elements.h"

namespace {

std::vector<std::int32_t> mass_numbers(const std::vector<rotor::Nuclide>& nuclides) {
  std::vector<std::int32_t> a;
  for (const rotor::Nuclide& n : nuclides) {
    a.push_back(n.a);
    // Checked here so that every list a test passes through also has its masses compared with the
    // single lookup.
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
  // An element without natural isotopes gives an empty list, as does atomic number 0 below.
  EXPECT_THAT(mass_numbers(rotor::natural_isotopes(43)), ElementsAre());  // Tc
  EXPECT_THAT(mass_numbers(rotor::natural_isotopes(0)), ElementsAre());
}

TEST(NuclideOfMass, FindsWhatTheReaderStored) {
  for (const char* symbol : {"H", "D", "T", "C", "13C", "Cl", "37Cl", "Og", "Tc", "U"}) {
    rotor::Nuclide parsed;
    ASSERT_EQ(rotor::parse_symbol(symbol, parsed), rotor::SymbolFault::none);
    const std::optional<rotor::Nuclide> found = rotor::nuclide_of_mass(parsed.mass);
    ASSERT_TRUE(found) << symbol;
    EXPECT_EQ(found->z, parsed.z) << symbol;
    EXPECT_EQ(found->a, parsed.a) << symbol;
  }
  // A mass that belongs to no nuclide gives an empty optional, not the nearest one.
  EXPECT_FALSE(rotor::nuclide_of_mass(12.5));
}

}  // namespace
