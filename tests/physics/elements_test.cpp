#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "rotor/rotor.h"

namespace {

TEST(AtomMass, TableHoldsIsotopeMassesExactly) {
  // Compared with ==: the masses are used exactly as tabled.
  EXPECT_EQ(rotor::atom_mass('C'), 12.0);
  EXPECT_EQ(rotor::atom_mass('D'), 2.0141017778);
  EXPECT_EQ(rotor::atom_mass('F'), 18.99840322);
  EXPECT_EQ(rotor::atom_mass('H'), 1.00782503207);
  EXPECT_EQ(rotor::atom_mass('N'), 14.003074);
  EXPECT_EQ(rotor::atom_mass('O'), 15.99491461956);
  EXPECT_EQ(rotor::atom_mass('S'), 31.972070999);
}

TEST(AtomMass, CharactersOutsideTheTableGiveMinusOne) {
  for (char c : {'c', 'h', 'B', 'P', 'I', '6', ' ', '\n', '\0'}) {
    EXPECT_EQ(rotor::atom_mass(c), -1.0) << "symbol code " << static_cast<int>(c);
  }
}

// The seven original masses stay bit for bit, however the nuclide is written,
// so geometries of those elements give the same output as they always have.
TEST(SymbolMass, KeepsTheSevenOriginalMassesForEverySpelling) {
  const struct {
    char old;
    const char* spellings[4];
  } cases[] = {
      {'H', {"H", "1H", "H12", "1H3"}},  {'D', {"D", "2H", "D1", "2H7"}},
      {'C', {"C", "12C", "C1", "12C1"}}, {'N', {"N", "14N", "N2", "14N2"}},
      {'O', {"O", "16O", "O1", "16O1"}}, {'F', {"F", "19F", "F3", "19F3"}},
      {'S', {"S", "32S", "S1", "32S1"}},
  };
  for (const auto& c : cases) {
    for (const char* spelling : c.spellings) {
      EXPECT_EQ(rotor::symbol_mass(spelling), rotor::atom_mass(c.old)) << spelling;
    }
  }
}

TEST(SymbolMass, AgreesWithAme2020) {
  // Atomic masses from AME2020, M. Wang et al., Chin. Phys. C 45, 030003
  // (2021), rounded to the 1e-6 u of the tolerance.
  const struct {
    const char* symbol;
    double mass;
  } cases[] = {
      {"Cl", 34.968853},  {"35Cl", 34.968853}, {"Br", 78.918338},  {"I", 126.904473},
      {"P", 30.973762},   {"Si", 27.976927},   {"13C", 13.003355}, {"37Cl", 36.965903},
      {"18O", 17.999160}, {"15N", 15.000109},  {"34S", 33.967867}, {"T", 3.016049},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(rotor::symbol_mass(c.symbol), c.mass, 1e-6) << c.symbol;
  }
}

TEST(SymbolMass, IsotopesWithSymbolsOfTheirOwn) {
  EXPECT_EQ(rotor::symbol_mass("D"), rotor::symbol_mass("2H"));
  EXPECT_EQ(rotor::symbol_mass("T"), rotor::symbol_mass("3H"));
  EXPECT_EQ(rotor::symbol_mass("T"), rotor::nuclide_mass(1, 3));
}

TEST(ParseSymbol, GivesTheNuclide) {
  const struct {
    const char* field;
    std::int32_t z;
    std::int32_t a;
  } cases[] = {
      {"C", 6, 12},
      {"Cl", 17, 35},
      {"Cl2", 17, 35},
      {"Br12", 35, 79},
      {"13C1", 6, 13},
      {"37Cl", 17, 37},
      {"D", 1, 2},
      {"T", 1, 3},
      {"He'", 2, 4},
      {"C_a", 6, 12},
      {"Xe", 54, 132},
      {"Sn", 50, 120},
      {"2H", 1, 2},
      {"Hg", 80, 202},
      // No natural isotope: the longest-lived ground state. Natural but
      // radioactive: the most abundant one.
      {"Tc", 43, 97},
      {"Pm", 61, 145},
      {"Po", 84, 209},
      {"Th", 90, 232},
      {"U", 92, 238},
  };
  for (const auto& c : cases) {
    rotor::Nuclide nuclide;
    ASSERT_EQ(rotor::parse_symbol(c.field, nuclide), rotor::SymbolFault::none) << c.field;
    EXPECT_EQ(nuclide.z, c.z) << c.field;
    EXPECT_EQ(nuclide.a, c.a) << c.field;
    EXPECT_EQ(nuclide.mass, rotor::nuclide_mass(c.z, c.a)) << c.field;
  }
}

TEST(ParseSymbol, EveryElementHasAMass) {
  for (std::int32_t z = 1; z <= 118; ++z) {
    const std::string symbol = rotor::element_symbol(z);
    rotor::Nuclide nuclide;
    ASSERT_EQ(rotor::parse_symbol(symbol, nuclide), rotor::SymbolFault::none) << symbol;
    EXPECT_EQ(nuclide.z, z) << symbol;
    EXPECT_GT(nuclide.mass, nuclide.a - 1) << symbol;
    EXPECT_LT(nuclide.mass, nuclide.a + 1) << symbol;
  }
  EXPECT_STREQ(rotor::element_symbol(0), "");
  EXPECT_STREQ(rotor::element_symbol(119), "");
}

TEST(ParseSymbol, RejectsWhatNamesNoNuclide) {
  using rotor::SymbolFault;
  const struct {
    const char* field;
    SymbolFault fault;
  } cases[] = {
      {"Xx", SymbolFault::unknown_element},
      {"CL", SymbolFault::unknown_element},
      {"cl", SymbolFault::unknown_element},
      {"Q", SymbolFault::unknown_element},
      {"Cla", SymbolFault::unknown_element},
      {"13Xx", SymbolFault::unknown_element},
      {"*C", SymbolFault::unknown_element},
      {"99C", SymbolFault::unknown_nuclide},
      {"1C", SymbolFault::unknown_nuclide},
      {"0C", SymbolFault::unknown_nuclide},
      {"99999999999C", SymbolFault::unknown_nuclide},
      {"13", SymbolFault::atomic_number},
      {"13-C", SymbolFault::no_element},
      {"2D", SymbolFault::mass_number_on_isotope},
      {"3T", SymbolFault::mass_number_on_isotope},
  };
  for (const auto& c : cases) {
    rotor::Nuclide nuclide;
    EXPECT_EQ(rotor::parse_symbol(c.field, nuclide), c.fault) << c.field;
    EXPECT_EQ(rotor::symbol_mass(c.field), -1.0) << c.field;
  }
}

TEST(NaturalAbundance, ComesFromTheTable) {
  // NUBASE2020 IS= figures, in percent.
  EXPECT_EQ(rotor::natural_abundance(17, 37), 24.2);
  EXPECT_EQ(rotor::natural_abundance(1, 2), 0.0145);
  EXPECT_EQ(rotor::natural_abundance(1, 3), 0.0);
  EXPECT_EQ(rotor::natural_abundance(43, 97), 0.0);
  EXPECT_EQ(rotor::natural_abundance(6, 99), 0.0);
}

// Ground-state spins, as every table of nuclear moments has them: 1H 1/2,
// 2H 1, 12C 0, 13C 1/2, 14N 1, 16O 0, 17O 5/2, 19F 1/2, 35Cl 3/2, 37Cl 3/2,
// 127I 5/2, 11B 3/2, 10B 3. Exact: halves are exact in a double.
TEST(NuclearSpin, KnownGroundStates) {
  const struct {
    std::int32_t z, a;
    double spin;
  } cases[] = {{1, 1, 0.5},    {1, 2, 1.0},  {6, 12, 0.0}, {6, 13, 0.5},  {7, 14, 1.0},
               {8, 16, 0.0},   {8, 17, 2.5}, {9, 19, 0.5}, {17, 35, 1.5}, {17, 37, 1.5},
               {53, 127, 2.5}, {5, 11, 1.5}, {5, 10, 3.0}};
  for (const auto& c : cases) {
    EXPECT_EQ(rotor::nuclear_spin(c.z, c.a), c.spin) << c.z << " " << c.a;
  }
  EXPECT_EQ(rotor::nuclear_spin(8, 400), -1.0);  // no such nuclide
  EXPECT_EQ(rotor::nuclear_spin(0, 1), -1.0);
}

}  // namespace
