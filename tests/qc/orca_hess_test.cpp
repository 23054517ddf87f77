/*
 * Builds ORCA .hess files as strings, writes them to the scratch directory and checks the frame
 * read back or the error thrown. hess_file sets the matrix from hessian_section among the other
 * sections, and the matrix is a function of row and column, so a test can bend one element. Good
 * files go through last_frame and bad ones through read_error, whose expected line numbers are
 * counted from hess_file's layout. A line added to or taken from that text moves them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "qc/gaussian_text.h"
#include "qc/orca_hess_text.h"
#include "qc/qc_test_files.h"
#include "scratch_dir.h"

namespace {

using rotor::QcFormat;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Water, whole bohr for coordinates; a deuterium's mass for the second atom.
const std::string atoms_section =
    "#\n# The atoms: label  mass x y z (in bohrs)\n#\n$atoms\n3\n"
    " O     15.99900      0.000000000000     0.000000000000     0.000000000000\n"
    " H      2.01400      0.000000000000     1.000000000000    -1.000000000000\n"
    " H      1.00800      0.000000000000    -1.000000000000    -1.000000000000\n\n";

std::string hess_file(std::size_t columns, const char* format, const Element& h) {
  return "\n$orca_hessian_file\n\n$act_atom\n  0\n\n$act_coord\n  0\n\n$act_energy\n"
         "      -76.469999\n\n" +
         hessian_section(9, columns, format, h) +
         "$vibrational_frequencies\n9\n    0        0.000000\n\n" + atoms_section +
         "$actual_temperature\n  0.000000\n\n$dipole_moment\n    0.100000     0.200000    "
         "-0.700000\n"
         "\n$end\n\n";
}

class OrcaHess : public ScratchTest {};

TEST_F(OrcaHess, AtomsHessianEnergyAndDipoleInTheirUnits) {
  const struct {
    std::size_t columns;
    // Nine columns split into blocks of 5 and 4, or of 6 and 3, so both layouts end in a narrower
    // block. The elements must need no more than six decimals, or the second layout would miss the
    // 1e-12 asked below.
    const char* format;
  } layouts[] = {{5, "%19.10E"}, {6, "%11.6f"}};
  for (const auto& layout : layouts) {
    const rotor::QcFrame f =
        last_frame(write("w.hess", hess_file(layout.columns, layout.format, numbered_element)),
                   QcFormat::orca_hess);
    SCOPED_TRACE(layout.columns);
    EXPECT_THAT(f.elements, ElementsAre(8, 1, 1));
    // Positions run atom by atom, so index 4 = 3 * 1 + 1 is y of the second atom and 5 its z.
    EXPECT_NEAR(f.positions[4], 0.529177210903, 1e-15);  // 1 bohr, CODATA 2018
    EXPECT_NEAR(f.positions[5], -0.529177210903, 1e-15);
    EXPECT_THAT(f.file_masses, ElementsAre(15.999, 2.014, 1.008));
    EXPECT_EQ(f.energy, -76.469999);
    ASSERT_TRUE(f.dipole);
    EXPECT_NEAR((*f.dipole)[2], -0.7 * 2.541746473, 1e-9);  // 1 e bohr, CODATA 2018
    ASSERT_EQ(f.hessian.size(), 81u);
    for (std::size_t i = 0; i < 9; ++i) {
      for (std::size_t j = 0; j < 9; ++j) {
        EXPECT_NEAR(f.hessian[i * 9 + j], numbered_element(i, j), 1e-12) << i << "," << j;
      }
    }
  }
}

TEST_F(OrcaHess, WithoutEnergyAndDipoleTheyAreLeftEmpty) {
  const std::string text =
      "$orca_hessian_file\n" + hessian_section(9, 5, "%19.10E", numbered_element) + atoms_section;
  const rotor::QcFrame f = last_frame(write("w.hess", text), QcFormat::orca_hess);
  EXPECT_FALSE(f.energy);
  EXPECT_FALSE(f.dipole);
  EXPECT_EQ(f.hessian.size(), 81u);
}

TEST_F(OrcaHess, BadInputIsAnErrorAtItsLine) {
  // Element (2, 1) off its mirror by 2e-6 of the largest element (0.099).
  const Element skewed = [](std::size_t i, std::size_t j) {
    return numbered_element(i, j) + (i == 1 && j == 0 ? 2e-6 * 0.099 : 0.0);
  };
  // The gap is 4.95e-8, under the limit of 9.9e-8 that the largest element sets.
  const Element nearly = [](std::size_t i, std::size_t j) {
    return numbered_element(i, j) + (i == 1 && j == 0 ? 0.5e-6 * 0.099 : 0.0);
  };
  const std::string good = hess_file(5, "%19.10E", numbered_element);
  std::string two_atoms = good;
  // The third atom's row stays in place; the count alone makes the 9 x 9 matrix too large for 3N =
  // 6.
  two_atoms.replace(two_atoms.find("$atoms\n3"), 8, "$atoms\n2");
  std::string bad_row = good;
  bad_row.replace(bad_row.find("\n     7    "), 11, "\n     9    ");
  const struct {
    std::string text;
    std::int64_t line;
    const char* what;
  } cases[] = {
      {hess_file(5, "%19.10E", skewed), 13,
       "the hessian is not symmetric within 1e-6 of its largest element, 'H(2,1) = 0.021000198, "
       "H(1,2) = 0.021'"},
      {two_atoms, 13, "the hessian is 9 x 9, not 3N x 3N for the 2 atoms of $atoms"},
      {bad_row, 23, "expected row 7 of $hessian, its number and 5 values"},
      {good.substr(0, good.find("     4    ", good.find("                  5"))), 29,
       "the file ends inside $hessian"},
      {good.substr(0, good.find("#\n# The atoms")), 39, "no geometry"},
  };
  for (const auto& c : cases) {
    const std::string path = write("bad.hess", c.text);
    const std::string message = read_error(path, QcFormat::orca_hess);
    EXPECT_THAT(message, StartsWith(path + ":" + std::to_string(c.line) + ": ")) << c.what;
    EXPECT_THAT(message, HasSubstr(c.what));
  }
  // Half the tolerance passes.
  EXPECT_EQ(read_error(write("near.hess", hess_file(5, "%19.10E", nearly)), QcFormat::orca_hess),
            "");
}

}  // namespace
