#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "rotor/elements.h"
#include "rotor/error.h"
#include "rotor/molecule.h"
#include "rotor/substitution.h"
#include "rotor/units.h"
#include "scratch_dir.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// A non-planar asymmetric top, HOOH-like, its masses as the reader gives them.
struct Parent {
  std::vector<double> coords = {0.0, 0.7, 0.0, 0.0, -0.7, 0.0, 0.9, 0.8, 0.3, -0.8, -0.9, 0.4};
  std::vector<double> masses = std::vector<double>(4);
  Parent() {
    const std::string_view symbols[] = {"O", "O", "H", "H"};
    rotor::symbol_masses(symbols, 4, masses.data());
  }
  rotor::ConstantsRow row(const std::string& label, const std::vector<double>& m) const {
    rotor::ConstantsRow r;
    r.label = label;
    double ghz[3];
    rotor::rotational_constants(rotor::atoms_frame(m.data(), coords.data(), 4), ghz);
    rotor::convert_rotc(ghz, r.constants, rotor::Unit::mhz);
    return r;
  }
};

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

std::string fault_of(const std::vector<rotor::ConstantsRow>& rows) {
  const Parent p;
  try {
    rotor::substitution_table(rows, rotor::Unit::ghz,
                              rotor::atoms_frame(p.masses.data(), p.coords.data(), 4));
  } catch (const rotor::Error& e) {
    return e.what();
  }
  return "";
}

TEST(SubstitutionTable, FaultsNameTheirRow) {
  // Near the geometry's own 323.1 28.87 27.17 GHz, as measured constants are.
  const rotor::ConstantsRow parent{"parent", {320.0, 28.9, 27.2}};
  const struct {
    std::vector<rotor::ConstantsRow> rows;
    const char* message;
  } cases[] = {
      {{parent, parent}, "row 2: a second parent line, 'parent'"},
      {{{"18O@1", {3, 2, 1}}}, "row 1: no parent line, 'parent'"},
      {{parent, {"13C@1", {3, 2, 1}}}, "row 2: not an isotope of atom 1's element, O, '13C@1'"},
      {{parent, {"16O@2", {3, 2, 1}}},
       "row 2: the atom's own isotope, which changes no mass, '16O@2'"},
      {{parent, {"18O@5", {3, 2, 1}}}, "row 2: atom number must be from 1 to 4, '18O@5'"},
      {{parent, {"O18@1", {3, 2, 1}}},
       "row 2: label must be parent or ISOTOPE@ATOM, as --isotopologues writes them, 'O18@1'"},
      {{{"parent", {1, 2, 3}}}, "row 1: constants must be A >= B >= C, 'parent'"},
      {{{"parent", {3, 2, -1}}},
       "row 1: a constant must be a positive finite number (inf only as A), '-1'"},
      {{{"parent", {inf, 28, 28}}},
       "row 1: inf as A needs a linear geometry, and a linear geometry needs it, 'parent'"},
      {{{"parent", {320, 28, 28}}},
       "row 1: single-substitution equations need an asymmetric or linear parent, and this one "
       "is a prolate symmetric top, 'parent'"},
      {{parent}, "row 1: no substituted isotopologue beside the parent, 'parent'"},
      {{parent, {"18O@1", {3, 2, 1}}, {"18O@1", {3, 2, 1}}},
       "row 3: a second line for this species, '18O@1'"},
      {{{"parent", {320000, 28900, 27200}}},
       "row 1: the parent's C differs from the geometry's by a factor of 1001; --unit may be "
       "wrong (the file is read in GHz), 'parent'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fault_of(c.rows), c.message);
  }
}

// The file is read in blocks: a comment longer than a block is passed
// over, and a row that long is refused at its line, without being held.
TEST(SubstitutionTable, LinesLongerThanABlock) {
  const ScratchDir dir;
  const Parent p;
  const std::string comment = "# " + std::string(3 << 20, 'c') + "\r\n";
  const std::string good = comment + "parent 320 28.9 27.2\r\n" + comment + "18O@1 319 28.8 27.1\n";
  const std::string file = dir.write("c.txt", good);
  const rotor::SubstitutionTable table = rotor::read_substitution_table(
      file, rotor::Unit::ghz, rotor::atoms_frame(p.masses.data(), p.coords.data(), 4));
  EXPECT_EQ(table.parent.label, "parent");
  ASSERT_EQ(table.species.size(), 1u);
  EXPECT_EQ(table.species[0].label, "18O@1");

  const std::string bad =
      dir.write("bad.txt", "parent 320 28.9 27.2\n18O@1 " + std::string(3 << 20, '9'));
  try {
    rotor::read_substitution_table(bad, rotor::Unit::ghz,
                                   rotor::atoms_frame(p.masses.data(), p.coords.data(), 4));
    FAIL() << "a row of megabytes";
  } catch (const rotor::Error& e) {
    EXPECT_THAT(e.what(), ::testing::StartsWith(rotor::escape(bad) +
                                                ":2: a line must be a label and three constants"));
  }
}

}  // namespace
