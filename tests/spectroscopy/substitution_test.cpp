// Kraitchman's equations on the constants of a geometry's own
// isotopologues.
#include "rotor/substitution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hooh.h"
#include "rotor/elements.h"
#include "rotor/frame.h"

namespace {

using test_substitution::Parent;

// Kraitchman's equations are exact for a rigid rotor: the constants of the
// geometry itself give back its atoms' principal coordinates.
TEST(SubstitutionTable, ExactConstantsGiveBackTheGeometry) {
  const Parent p;
  std::vector<double> o18 = p.masses;
  o18[0] = rotor::symbol_mass("18O");
  std::vector<double> d = p.masses;
  d[2] = rotor::symbol_mass("D");
  const std::vector<rotor::ConstantsRow> rows = {p.row("18O@1", o18), p.row("parent", p.masses),
                                                 p.row("2H@3", d)};
  const rotor::SubstitutionTable table = rotor::substitution_table(
      rows, rotor::Unit::mhz, rotor::atoms_frame(p.masses.data(), p.coords.data(), 4));
  const std::vector<rotor::SubstitutionCoordinates> found =
      rotor::substitution_structure(table, rotor::atoms_frame(p.masses.data(), p.coords.data(), 4));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].label, "18O@1");
  EXPECT_EQ(found[1].atom, 2);
  for (const rotor::SubstitutionCoordinates& c : found) {
    for (int g = 0; g < 3; ++g) {
      // Constants to 16 digits move a coordinate of 1 A by far less than 1e-6 A.
      EXPECT_NEAR(std::sqrt(std::fabs(c.squares[g])), std::fabs(c.geometry[g]), 1e-6)
          << c.label << " axis " << g;
    }
  }
}

}  // namespace
