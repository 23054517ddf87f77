#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "qc/gaussian_text.h"
#include "qc/qc_test_files.h"
#include "scratch_dir.h"

namespace {

using rotor::QcFormat;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Water with coordinates of whole bohr, so that the angstrom are CODATA's.
std::string checkpoint(bool weights_and_dipole) {
  std::string s = "water freq\nFreq      RHF                                    STO-3G\n";
  s += "Number of atoms                            I                3\n";
  s += "Atomic numbers                             I   N=           3\n";
  s += "           8           1           1\n";
  s += real_array("Current cartesian coordinates", {0, 0, 0, 0, 1, -1, 0, -1, -1});
  if (weights_and_dipole) {
    s += real_array("Real atomic weights", {15.9949146, 2.01410178, 1.00782504});
  }
  s += "Total Energy                               R     -7.496590120000000E+01\n";
  if (weights_and_dipole) {
    s += real_array("Dipole Moment", {0.0, 0.25, -1.0});
  }
  s += real_array("Cartesian Force Constants", numbered_triangle(9));
  return s + "Gaussian Version                           C   N=           2\nES64L-G16RevA.03\n";
}

class Fchk : public ScratchTest {};

TEST_F(Fchk, GeometryMassesDipoleEnergyAndHessianInTheirUnits) {
  const rotor::QcFrame f = last_frame(write("w.fchk", checkpoint(true)), QcFormat::fchk);
  EXPECT_EQ(f.line, 6);
  EXPECT_THAT(f.elements, ElementsAre(8, 1, 1));
  // 1 bohr = 0.529177210903 A (CODATA 2018).
  EXPECT_NEAR(f.positions[4], 0.529177210903, 1e-15);
  EXPECT_NEAR(f.positions[8], -0.529177210903, 1e-15);
  // The file's masses (a deuterium here) beside the elements' own.
  EXPECT_THAT(f.file_masses, ElementsAre(15.9949146, 2.01410178, 1.00782504));
  EXPECT_NEAR(f.masses[1], 1.00782503223, 1e-9);  // 1H, NUBASE2020
  // 1 e bohr = 2.541746473 D (CODATA 2018).
  ASSERT_TRUE(f.dipole);
  EXPECT_NEAR((*f.dipole)[1], 0.25 * 2.541746473, 1e-9);
  EXPECT_NEAR((*f.dipole)[2], -2.541746473, 1e-9);
  EXPECT_EQ(f.energy, -74.9659012);
  ASSERT_EQ(f.hessian.size(), 81u);
  for (std::size_t i = 0; i < 9; ++i) {
    for (std::size_t j = 0; j < 9; ++j) {
      EXPECT_NEAR(f.hessian[i * 9 + j], numbered_element(i, j), 1e-12) << i << "," << j;
    }
  }
}

TEST_F(Fchk, QChemWritesNoWeightsAndNoDipole) {
  const rotor::QcFrame f = last_frame(write("q.fchk", checkpoint(false)), QcFormat::fchk);
  EXPECT_TRUE(f.file_masses.empty());
  EXPECT_FALSE(f.dipole);
  EXPECT_EQ(f.masses.size(), 3u);
  EXPECT_EQ(f.hessian.size(), 81u);
}

TEST_F(Fchk, BadInputIsAnErrorAtItsLine) {
  const std::string good = checkpoint(true);
  std::string letters = good;
  letters.replace(letters.find(" 1.00000000E+00"), 15, " 1.0000000xE+00");
  const std::string cut = good.substr(0, good.find("Total Energy"));
  // A triangle of 36 values, as for 2 atoms, and one cut short.
  const std::string small = good.substr(0, good.find("Cartesian Force")) +
                            real_array("Cartesian Force Constants", numbered_triangle(8));
  std::string cut_triangle = good;
  const std::size_t last = cut_triangle.find(" 9.90000000E-02");
  cut_triangle.erase(last, cut_triangle.find('\n', last) - last);
  const struct {
    std::string text;
    std::int64_t line;
    const char* what;
  } cases[] = {
      {letters, 7, "a coordinate is not a number, '1.0000000xE+00'"},
      {good.substr(0, good.find("Current")), 5, "no geometry"},
      {cut.substr(0, cut.rfind(" -1.0")), 8,
       "Current cartesian coordinates ends before its 9 values"},
      {cut_triangle, 24, "Cartesian Force Constants ends before its 45 values"},
      {small, 14, "'Cartesian Force Constants' has 36 values, not 45"},
      {"t\nj\nNumber of atoms                            I                3\n", 3, "no geometry"},
  };
  for (const auto& c : cases) {
    const std::string path = write("bad.fchk", c.text);
    const std::string message = read_error(path, QcFormat::fchk);
    EXPECT_THAT(message, StartsWith(path + ":" + std::to_string(c.line) + ": ")) << c.what;
    EXPECT_THAT(message, HasSubstr(c.what));
  }
}

}  // namespace
