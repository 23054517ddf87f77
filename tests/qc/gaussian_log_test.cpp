#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

// Water at step k of an optimisation: the O-H bonds grow by 0.01 A a step.
std::vector<GaussianAtom> water_step(int k) {
  std::vector<GaussianAtom> atoms = standard_water;
  atoms[1].xyz[1] += 0.01 * k;
  atoms[2].xyz[1] -= 0.01 * k;
  return atoms;
}

// A line number of `text`: the line, from 1, that holds `needle` the
// `nth` time (from 1).
std::int64_t line_of(const std::string& text, const std::string& needle, int nth = 1) {
  std::size_t at = 0;
  for (int k = 0; k < nth; ++k) {
    at = text.find(needle, k ? at + 1 : 0);
  }
  return 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
}

// Two steps and the final geometry printed again after convergence, as
// Gaussian's Opt writes them: each step an input and a standard
// orientation, its SCF energy and its dipole; the last has no SCF of its
// own, only the archive's HF=.
std::string optimisation() {
  std::string log = gaussian_banner;
  for (int k = 0; k < 3; ++k) {
    log += orientation("Input orientation:", water_step(k));
    log += " Distance matrix (angstroms):\n";
    log += orientation("Standard orientation:", water_step(k));
    if (k < 2) {
      log += scf_done(-75.0 - 0.001 * k);
    }
    log += dipole({0.0, 0.0, 1.5 + 0.1 * k});
  }
  log += " Optimization completed.\n    -- Stationary point found.\n";
  log += archive(
      "1\\1\\GINC-NODE\\FOpt\\RHF\\STO-3G\\H2O1\\TEST\\01-Jan-2026\\0\\\\#p hf opt\\\\water"
      "\\\\0,1\\O,0.,0.,0.1173\\H,0.,0.7772,-0.4692\\H,0.,-0.7772,-0.4692\\\\Version=ES64L-G16Re"
      "vA.03\\State=1-A1\\HF=-75.0023456\\RMSD=5.687e-09\\Dipole=0.,0.,0.7\\PG=C02V [C2(O1)]\\\\@");
  return log + " Normal termination of Gaussian 16\n";
}

class GaussianLog : public ScratchTest {};

TEST_F(GaussianLog, EveryStepInOrderWithItsOwnEnergyAndDipole) {
  const std::string log = optimisation();
  const std::vector<rotor::QcFrame> frames = read_frames(write("opt.log", log), QcFormat::gaussian);
  ASSERT_EQ(frames.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const rotor::QcFrame& f = frames[static_cast<std::size_t>(k)];
    SCOPED_TRACE(k);
    EXPECT_EQ(f.line, line_of(log, "Standard orientation:", k + 1));
    EXPECT_THAT(f.elements, ElementsAre(8, 1, 1));
    // The coordinates as printed, to their six decimals.
    EXPECT_NEAR(f.positions[4], 0.7572 + 0.01 * k, 1e-12);
    EXPECT_NEAR(f.positions[2], 0.1173, 1e-12);
    ASSERT_TRUE(f.dipole);
    EXPECT_NEAR((*f.dipole)[2], 1.5 + 0.1 * k, 1e-12);
    EXPECT_TRUE(f.hessian.empty());
    EXPECT_TRUE(f.file_masses.empty());
  }
  // Each SCF Done is its step's; the final geometry has only the archive's.
  EXPECT_EQ(frames[0].energy, -75.0);
  EXPECT_EQ(frames[1].energy, -75.001);
  EXPECT_EQ(frames[2].energy, -75.0023456);
}

TEST_F(GaussianLog, WithoutAllFramesOnlyTheLastGeometry) {
  const std::string log = optimisation();
  const rotor::QcFrame last = last_frame(write("opt.log", log), QcFormat::gaussian);
  EXPECT_EQ(last.line, line_of(log, "Standard orientation:", 3));
  EXPECT_NEAR(last.positions[4], 0.7772, 1e-12);
  EXPECT_EQ(last.energy, -75.0023456);
  EXPECT_NEAR((*last.dipole)[2], 1.7, 1e-12);
}

TEST_F(GaussianLog, UnderNosymmEachInputOrientationIsAFrame) {
  std::string log = gaussian_banner;
  for (int k = 0; k < 2; ++k) {
    log += orientation("Input orientation:", water_step(k)) + scf_done(-75.0 - k);
    log += dipole({0.25, -0.5, 1.5});
  }
  const std::vector<rotor::QcFrame> frames =
      read_frames(write("nosymm.log", log), QcFormat::gaussian);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].line, line_of(log, "Input orientation:", 2));
  EXPECT_NEAR(frames[1].positions[4], 0.7672, 1e-12);
  EXPECT_EQ(frames[1].energy, -76.0);
  // The dipole is printed in the input orientation then, and stays as it is.
  EXPECT_THAT(*frames[1].dipole, ElementsAre(0.25, -0.5, 1.5));
}

TEST_F(GaussianLog, ArchiveHessianGoesWithTheInputOrientationAndSCFEnergy) {
  // The input orientation a translation of the standard one: the geometry
  // given must be the input one, which the Hessian is in.
  std::vector<GaussianAtom> input = standard_water;
  for (GaussianAtom& atom : input) {
    atom.xyz[0] += 1.0;
  }
  const std::string log = gaussian_banner + orientation("Input orientation:", input) +
                          orientation("Standard orientation:", standard_water) +
                          scf_done(-74.965901192) + dipole({0.0, 0.0, 1.7}) +
                          freq_archive(-74.9659012, numbered_triangle(9));
  const rotor::QcFrame f = last_frame(write("freq.log", log), QcFormat::gaussian);
  EXPECT_EQ(f.line, line_of(log, "Input orientation:"));
  EXPECT_NEAR(f.positions[0], 1.0, 1e-12);
  // SCF Done has more digits than HF=, and wins.
  EXPECT_EQ(f.energy, -74.965901192);
  ASSERT_EQ(f.hessian.size(), 81u);
  for (std::size_t i = 0; i < 9; ++i) {
    for (std::size_t j = 0; j < 9; ++j) {
      EXPECT_NEAR(f.hessian[i * 9 + j], numbered_element(i, j), 1e-12) << i << "," << j;
    }
  }
  // A translation turns no dipole.
  EXPECT_NEAR((*f.dipole)[2], 1.7, 1e-6);
}

// The force-constant block of #P Freq: blocks of five columns, D exponents.
std::string force_constants(std::size_t n) {
  std::string s = " Force constants in Cartesian coordinates: \n";
  for (std::size_t first = 0; first < n; first += 5) {
    s += "      ";
    for (std::size_t c = first; c < n && c < first + 5; ++c) {
      s += printed("%14.0f", static_cast<double>(c + 1));
    }
    s += "\n";
    for (std::size_t row = first; row < n; ++row) {
      s += printed("%6.0f", static_cast<double>(row + 1));
      for (std::size_t c = first; c <= row && c < first + 5; ++c) {
        std::string value = printed("%14.6E", numbered_element(row, c));
        value[value.find('E')] = 'D';
        s += value;
      }
      s += "\n";
    }
  }
  return s + " Force constants in internal coordinates: \n";
}

TEST_F(GaussianLog, ForceConstantBlockInFiveColumnBlocks) {
  const std::string log = gaussian_banner + orientation("Input orientation:", standard_water) +
                          orientation("Standard orientation:", standard_water) + scf_done(-75.0) +
                          force_constants(9);
  const rotor::QcFrame f = last_frame(write("fc.log", log), QcFormat::gaussian);
  ASSERT_EQ(f.hessian.size(), 81u);
  for (std::size_t i = 0; i < 9; ++i) {
    for (std::size_t j = 0; j < 9; ++j) {
      EXPECT_NEAR(f.hessian[i * 9 + j], numbered_element(i, j), 1e-12) << i << "," << j;
    }
  }
}

std::string without_last_lines(const std::string& text, int count) {
  std::size_t end = text.size() - 1;
  for (int k = 0; k < count; ++k) {
    end = text.rfind('\n', end - 1);
  }
  return text.substr(0, end + 1);
}

struct BadLog {
  const char* name;
  std::string text;
  std::int64_t line;
  const char* what;
};

TEST_F(GaussianLog, BadInputIsAnErrorAtItsLine) {
  const std::string good = orientation("Standard orientation:", standard_water);
  std::string letters = good;
  letters.replace(letters.find("0.757200"), 8, "0.75x200");
  std::string bad_number = good;
  bad_number.replace(bad_number.find("          8"), 11, "        200");
  const std::vector<BadLog> cases = {
      {"truncated block", gaussian_banner + without_last_lines(good, 2), 10,
       "the file ends inside the orientation block"},
      {"letters in a coordinate", gaussian_banner + letters, 10,
       "coordinate is not a number, '0.75x200'"},
      {"no such element", gaussian_banner + bad_number, 9,
       "an atomic number must be an integer from 1 to 118, '200'"},
      {"atoms disagree",
       gaussian_banner + good + orientation("Standard orientation:", {standard_water[0]}), 13,
       "the block has 1 atoms, the one before it 3"},
      {"no geometry", gaussian_banner + scf_done(-1.0), 4, "no geometry"},
      {"short archive hessian", gaussian_banner + good + freq_archive(-75.0, numbered_triangle(8)),
       16, "the archive's hessian has 36 values, its lower triangle for 3 atoms 45"},
      {"junk in the archive hessian",
       gaussian_banner + good + archive("1\\1\\G\\\\HF=-1.0\\NImag=0\\\\0.1,0.x2\\\\\\@"), 13,
       "a hessian value of the archive is not a number, '0.x2'"},
  };
  for (const BadLog& c : cases) {
    const std::string path = write("bad.log", c.text);
    const std::string message = read_error(path, QcFormat::gaussian);
    EXPECT_THAT(message, StartsWith(path + ":" + std::to_string(c.line) + ": ")) << c.name;
    EXPECT_THAT(message, HasSubstr(c.what)) << c.name;
  }
}

}  // namespace
