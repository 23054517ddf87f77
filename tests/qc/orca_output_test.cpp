/*
 * Writes the text of an ORCA optimisation, reads it back and checks each frame or the error of a
 * spoilt copy. step makes the text of one geometry with its masses, energy and dipole, and
 * optimisation strings three of them together behind the banner. The expected line numbers rest on
 * a banner of 5 lines and steps of 23, so a change to either text moves them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "qc/qc_test_files.h"
#include "scratch_dir.h"

namespace {

using rotor::QcFormat;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const std::string orca_banner =
    "\n                                 *****************\n"
    "                                 * O   R   C   A *\n"
    "                                 *****************\n\n";

// Step k of an optimisation of water: the O-H bonds 0.01 A longer a step.
// The (A.U.) block's coordinates are ORCA's own business: only its masses
// are read.
std::string step(int k, double energy, double dipole_z) {
  // snprintf cuts the text at 1999 characters without an error here, so a longer template needs a
  // larger array.
  char text[2000];
  // Six decimals hold y exactly as meant, 0.757200, 0.767200 and 0.777200 for steps 0 to 2, which
  // lets the test compare to 1e-12.
  const double y = 0.7572 + 0.01 * k;
  std::snprintf(text, sizeof text,
                "---------------------------------\n"
                "CARTESIAN COORDINATES (ANGSTROEM)\n"
                "---------------------------------\n"
                "  O      0.000000    0.000000    0.117300\n"
                "  H      0.000000    %.6f   -0.469200\n"
                "  H      0.000000   %.6f   -0.469200\n\n"
                "----------------------------\n"
                "CARTESIAN COORDINATES (A.U.)\n"
                "----------------------------\n"
                "  NO LB      ZA    FRAG     MASS         X           Y           Z\n"
                "   0 O     8.0000    0    15.999    0.000000    0.000000    0.221665\n"
                "   1 H     1.0000    0     2.014    0.000000    1.430920   -0.886658\n"
                "   2 H     1.0000    0     1.008    0.000000   -1.430920   -0.886658\n\n"
                "-------------------------   --------------------\n"
                "FINAL SINGLE POINT ENERGY       %.12f\n"
                "-------------------------   --------------------\n\n"
                "Total Dipole Moment    :      0.000000000       0.000000000       %.9f\n"
                "                        -----------------------------------------\n"
                "Magnitude (a.u.)       :      %.9f\n\n",
                y, -y, energy, dipole_z, dipole_z);
  return text;
}

// Energy, dipole and bond length differ from step to step, so a value filed under the wrong frame
// shows.
std::string optimisation() {
  return orca_banner + step(0, -75.0, 0.8) + step(1, -75.001, 0.75) + step(2, -75.0012, 0.7) +
         "                             ****ORCA TERMINATED NORMALLY****\n";
}

class OrcaOutput : public ScratchTest {};

TEST_F(OrcaOutput, EveryGeometryInOrderWithItsMassesEnergyAndDipole) {
  const std::vector<rotor::QcFrame> frames =
      read_frames(write("o.out", optimisation()), QcFormat::orca);
  ASSERT_EQ(frames.size(), 3u);
  const double energies[] = {-75.0, -75.001, -75.0012};
  const double dipoles[] = {0.8, 0.75, 0.7};
  for (std::size_t k = 0; k < 3; ++k) {
    const rotor::QcFrame& f = frames[k];
    SCOPED_TRACE(k);
    EXPECT_EQ(f.line, 7 + 23 * static_cast<std::int64_t>(k));  // a step is 23 lines
    EXPECT_THAT(f.elements, ElementsAre(8, 1, 1));
    EXPECT_NEAR(f.positions[4], 0.7572 + 0.01 * static_cast<double>(k), 1e-12);
    EXPECT_THAT(f.file_masses, ElementsAre(15.999, 2.014, 1.008));
    // Equality is exact because the energy is printed to 12 decimals and reads back as the same
    // double as the literal.
    EXPECT_EQ(f.energy, energies[k]);
    // 1 e bohr = 2.541746473 D (CODATA 2018).
    ASSERT_TRUE(f.dipole);
    EXPECT_NEAR((*f.dipole)[2], dipoles[k] * 2.541746473, 1e-9);
    EXPECT_TRUE(f.hessian.empty());
  }
  const rotor::QcFrame last = last_frame(write("o.out", optimisation()), QcFormat::orca);
  EXPECT_EQ(last.line, frames[2].line);
  EXPECT_EQ(last.energy, -75.0012);
}

TEST_F(OrcaOutput, BadInputIsAnErrorAtItsLine) {
  const std::string good = orca_banner + step(0, -75.0, 0.8);
  std::string letters = good;
  letters.replace(letters.find("0.117300"), 8, "0.11730x");
  std::string unknown = good;
  unknown.replace(unknown.find("  O      0.0"), 3, " Qq");
  std::string short_masses = good;
  const std::size_t row = short_masses.find("   2 H     1.0000");
  short_masses.erase(row, short_masses.find('\n', row) + 1 - row);
  const struct {
    std::string text;
    std::int64_t line;
    const char* what;
  } cases[] = {
      {letters, 9, "coordinate is not a number, '0.11730x'"},
      {unknown, 9, "unknown element"},
      {short_masses, 19, "the (A.U.) block has 2 atoms, the (ANGSTROEM) block 3"},
      {good + step(1, -1, 0).substr(0, step(1, -1, 0).find("  H")), 32,
       "the file ends inside the coordinates"},
      {orca_banner + "FINAL SINGLE POINT ENERGY -1.0\n", 6, "no geometry"},
  };
  for (const auto& c : cases) {
    const std::string path = write("bad.out", c.text);
    const std::string message = read_error(path, QcFormat::orca);
    EXPECT_THAT(message, StartsWith(path + ":" + std::to_string(c.line) + ": ")) << c.what;
    EXPECT_THAT(message, HasSubstr(c.what));
  }
}

}  // namespace
