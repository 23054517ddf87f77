#include <gtest/gtest.h>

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

}  // namespace
