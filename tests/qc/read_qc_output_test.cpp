// The one way in: files and descriptors, the formats it does not read,
// and the Frame view of a frame.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "qc/gaussian_text.h"
#include "qc/qc_test_files.h"
#include "rotor/quartic_constants.h"
#include "scratch_dir.h"

namespace {

using rotor::QcFormat;
using ::testing::ElementsAreArray;
using ::testing::StartsWith;

class ReadQcOutput : public ScratchTest {};

std::string frequency_log() {
  return gaussian_banner + orientation("Input orientation:", standard_water) +
         orientation("Standard orientation:", standard_water) + scf_done(-75.0) +
         dipole({0.0, 0.0, 1.8}) + freq_archive(-75.0, numbered_triangle(9));
}

TEST_F(ReadQcOutput, TheFrameViewsTheFramesArrays) {
  const rotor::QcFrame f = last_frame(write("f.log", frequency_log()), QcFormat::gaussian);
  const rotor::Frame view = f.frame();
  EXPECT_EQ(view.natoms, 3);
  EXPECT_EQ(view.ndim, 3);
  EXPECT_TRUE(view.held());
  EXPECT_EQ(view.masses.data(), f.masses.data());
  EXPECT_EQ(view.positions.data(), f.positions.data());
  EXPECT_EQ(view.elements.data(), f.elements.data());
  EXPECT_EQ(view.hessian.data(), f.hessian.data());
  EXPECT_EQ(view.positions.size(), 9u);
  EXPECT_EQ(view.hessian.size(), 81u);
  EXPECT_EQ(view.dipole, f.dipole);
  EXPECT_EQ(view.energy, -75.0);
  EXPECT_TRUE(view.fields.empty());
}

TEST_F(ReadQcOutput, ADescriptorThatIsAPipeReadsAsTheFile) {
  const std::string log = frequency_log();
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::thread writer([&] {
    const ssize_t written = ::write(ends[1], log.data(), log.size());
    EXPECT_EQ(written, static_cast<ssize_t>(log.size()));
    ::close(ends[1]);
  });
  std::vector<rotor::QcFrame> frames;
  rotor::read_qc_output(ends[0], "<stdin>", QcFormat::gaussian, true,
                        [&](const rotor::QcFrame& f) { frames.push_back(f); });
  writer.join();
  ::close(ends[0]);
  ASSERT_EQ(frames.size(), 1u);
  const rotor::QcFrame file = last_frame(write("f.log", log), QcFormat::gaussian);
  EXPECT_THAT(frames[0].positions, ElementsAreArray(file.positions));
  EXPECT_THAT(frames[0].hessian, ElementsAreArray(file.hessian));
}

TEST_F(ReadQcOutput, XyzAndMissingFilesAreErrors) {
  const std::string path = write("w.xyz", "1\n\nH 0 0 0\n");
  EXPECT_EQ(read_error(path, QcFormat::xyz),
            "read_qc_output reads no xyz files: the xyz readers do");
  EXPECT_THAT(read_error(dir_ + "/none.log", QcFormat::gaussian),
              StartsWith("cannot open '" + dir_ + "/none.log': "));
}

TEST_F(ReadQcOutput, AnErrorInALaterFrameLeavesTheFramesBeforeItHanded) {
  const std::string log = gaussian_banner + orientation("Standard orientation:", standard_water) +
                          orientation("Standard orientation:", {standard_water[0]});
  std::vector<rotor::QcFrame> frames;
  EXPECT_THROW(rotor::read_qc_output(write("two.log", log), QcFormat::gaussian, true,
                                     [&](const rotor::QcFrame& f) { frames.push_back(f); }),
               rotor::Error);
  EXPECT_EQ(frames.size(), 1u);
}

// One calculation, water's xtb Hessian (tests/fixtures/qc), written as
// Gaussian writes it twice: a log whose archive Hessian is in the input
// orientation and whose dipole is printed in the standard one, and a
// formatted checkpoint all in the standard orientation. Read, both give
// the same quartic constants and the same dipole on the molecule's axes.
TEST_F(ReadQcOutput, ALogAndItsCheckpointGiveTheSameConstants) {
  std::ifstream xyz(std::string(FIXTURES) + "/qc/water_xtbopt.xyz");
  std::string line;
  std::getline(xyz, line);
  std::getline(xyz, line);
  std::vector<GaussianAtom> input;
  for (int k = 0; k < 3; ++k) {
    std::string symbol;
    GaussianAtom atom{k == 0 ? 8 : 1, {}};
    xyz >> symbol >> atom.xyz[0] >> atom.xyz[1] >> atom.xyz[2];
    input.push_back(atom);
  }
  std::ifstream hessian_file(std::string(FIXTURES) + "/qc/water_xtb.hessian");
  hessian_file >> line;  // $hessian
  std::vector<double> h;
  for (double v; hessian_file >> v;) {
    h.push_back(v);
  }
  ASSERT_EQ(h.size(), 81u);
  // The standard orientation: a turn by 0.8 rad about z, then a shift.
  const double c = std::cos(0.8), s = std::sin(0.8);
  const double r[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
  const auto turn = [&](const std::array<double, 3>& v) {
    return std::array<double, 3>{r[0] * v[0] + r[1] * v[1] + r[2] * v[2],
                                 r[3] * v[0] + r[4] * v[1] + r[5] * v[2],
                                 r[6] * v[0] + r[7] * v[1] + r[8] * v[2]};
  };
  std::vector<GaussianAtom> standard = input;
  std::vector<double> bohr;
  for (GaussianAtom& atom : standard) {
    atom.xyz = turn(atom.xyz);
    atom.xyz[2] += 0.25;
    for (const double x : atom.xyz) {
      bohr.push_back(x / 0.529177210903);  // CODATA 2018
    }
  }
  std::vector<double> lower, turned_lower;
  for (std::size_t i = 0; i < 9; ++i) {
    for (std::size_t j = 0; j <= i; ++j) {
      lower.push_back(h[i * 9 + j]);
      double sum = 0;  // (R H R^T) of the 3 x 3 block of atoms i / 3, j / 3
      for (std::size_t p = 0; p < 3; ++p) {
        for (std::size_t q = 0; q < 3; ++q) {
          sum += r[3 * (i % 3) + p] * h[(i - i % 3 + p) * 9 + (j - j % 3 + q)] * r[3 * (j % 3) + q];
        }
      }
      turned_lower.push_back(sum);
    }
  }
  const std::array<double, 3> d_input = {0.0, 1.2, 0.9};  // debye
  const std::array<double, 3> d_standard = turn(d_input);
  const std::string log = gaussian_banner + orientation("Input orientation:", input) +
                          orientation("Standard orientation:", standard) + scf_done(-5.07) +
                          dipole(d_standard) + freq_archive(-5.07, lower);
  std::string fchk = "water freq\nFreq      RHF                                    STO-3G\n";
  fchk += "Number of atoms                            I                3\n";
  fchk += "Atomic numbers                             I   N=           3\n";
  fchk += "           8           1           1\n";
  fchk += real_array("Current cartesian coordinates", bohr);
  fchk += real_array("Dipole Moment", {d_standard[0] / 2.541746473, d_standard[1] / 2.541746473,
                                       d_standard[2] / 2.541746473});
  fchk += real_array("Cartesian Force Constants", turned_lower);
  const rotor::QcFrame from_log = last_frame(write("w.log", log), QcFormat::gaussian);
  const rotor::QcFrame from_fchk = last_frame(write("w.fchk", fchk), QcFormat::fchk);
  const rotor::QuarticConstants a = rotor::quartic_constants(from_log.frame());
  const rotor::QuarticConstants b = rotor::quartic_constants(from_fchk.frame());
  // The log's geometry has 6 decimals of angstrom and the checkpoint's 9
  // digits of bohr: constants of 1e-5 relative apart, no more.
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(a.wavenumbers[k], b.wavenumbers[k], 1e-5 * a.wavenumbers[k]);
  }
  const double pairs[][2] = {
      {a.a.dj, b.a.dj}, {a.a.djk, b.a.djk}, {a.a.dk, b.a.dk}, {a.a.sj, b.a.sj}, {a.a.sk, b.a.sk}};
  for (const auto& [x, y] : pairs) {
    EXPECT_NEAR(x, y, 1e-5 * std::fabs(x));
  }
  // The log's dipole turned back into the input orientation, to its 4
  // printed decimals.
  for (std::size_t g = 0; g < 3; ++g) {
    EXPECT_NEAR((*from_log.dipole)[g], d_input[g], 2e-4) << g;
  }
}

}  // namespace
