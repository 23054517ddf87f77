// Tables of substituted isotopologues' constants, given as rows and read
// from files: what each row is checked for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "hooh.h"
#include "rotor/error.h"
#include "rotor/frame.h"
#include "rotor/substitution.h"
#include "rotor/units.h"
#include "scratch_dir.h"

namespace {

using test_substitution::Parent;

constexpr double inf = std::numeric_limits<double>::infinity();

// Returns the message of the rotor::Error that the rows raise when read as GHz against the
// four-atom parent geometry, or an empty string if they are accepted. An accepted table therefore
// fails a comparison with any expected message, and an exception of another type is not caught
// here.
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

// Each message is compared whole, so the wording, the row number counted from 1 and the quoted
// label or value are all pinned.
TEST(SubstitutionTable, FaultsNameTheirRow) {
  // Near the geometry's own 323.1 28.87 27.17 GHz, as measured constants are.
  const rotor::ConstantsRow parent{"parent", {320.0, 28.9, 27.2}};
  // Substituted rows carry 3, 2, 1, which are positive and in descending order, so the label or
  // the set of rows is what gets reported. In the last case the parent is in MHz but read as GHz:
  // 27200 / 27.17 is about 1001, the factor in the message.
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
  // 3 << 20 is 3145728 characters. The carriage return also checks that CRLF endings are taken.
  const std::string comment = "# " + std::string(3 << 20, 'c') + "\r\n";
  // A long comment stands before each row, so the reader must find the start of a row again both
  // times. The last row ends in a bare newline, mixing both endings in one file.
  const std::string good = comment + "parent 320 28.9 27.2\r\n" + comment + "18O@1 319 28.8 27.1\n";
  const std::string file = dir.write("c.txt", good);
  const rotor::SubstitutionTable table = rotor::read_substitution_table(
      file, rotor::Unit::ghz, rotor::atoms_frame(p.masses.data(), p.coords.data(), 4));
  EXPECT_EQ(table.parent.label, "parent");
  // The parent is held apart from the species, so two rows give one species.
  ASSERT_EQ(table.species.size(), 1u);
  EXPECT_EQ(table.species[0].label, "18O@1");

  // The overlong row is the second line and has no newline at its end.
  const std::string bad =
      dir.write("bad.txt", "parent 320 28.9 27.2\n18O@1 " + std::string(3 << 20, '9'));
  try {
    rotor::read_substitution_table(bad, rotor::Unit::ghz,
                                   rotor::atoms_frame(p.masses.data(), p.coords.data(), 4));
    FAIL() << "a row of megabytes";
  } catch (const rotor::Error& e) {
    // Only the start of the message is matched. The path goes through rotor::escape because the
    // message prints it in that form, and the 2 is the line in the file.
    EXPECT_THAT(e.what(), ::testing::StartsWith(rotor::escape(bad) +
                                                ":2: a line must be a label and three constants"));
  }
}

}  // namespace
