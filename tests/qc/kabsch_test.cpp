// The rotation from Gaussian's standard orientation into its input one,
// found from the two blocks' coordinates, tested on rotated copies of one
// geometry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "qc/gaussian_text.h"
#include "qc/qc_test_files.h"
#include "scratch_dir.h"

namespace {

using rotor::QcFormat;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using Matrix = std::array<std::array<double, 3>, 3>;

std::array<double, 3> times(const Matrix& r, const std::array<double, 3>& v) {
  std::array<double, 3> out{};
  for (std::size_t i = 0; i < 3; ++i) {
    out[i] = r[i][0] * v[0] + r[i][1] * v[1] + r[i][2] * v[2];
  }
  return out;
}

// Rotations with exact cosines and sines (3-4-5 and 7-24-25 triangles),
// about x, about z, and both.
const Matrix about_x = {{{1, 0, 0}, {0, 0.6, -0.8}, {0, 0.8, 0.6}}};
const Matrix about_z = {{{0.28, -0.96, 0}, {0.96, 0.28, 0}, {0, 0, 1}}};
Matrix both() {
  Matrix m{};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) {
      for (std::size_t k = 0; k < 3; ++k) {
        m[i][j] += about_z[i][k] * about_x[k][j];
      }
    }
  }
  return m;
}

// The standard water rotated by r and moved, as the input orientation.
std::vector<GaussianAtom> rotated_copy(const Matrix& r) {
  std::vector<GaussianAtom> atoms = standard_water;
  for (GaussianAtom& atom : atoms) {
    atom.xyz = times(r, atom.xyz);
    atom.xyz[0] += 0.5;
    atom.xyz[1] -= 0.25;
    atom.xyz[2] += 2.0;
  }
  return atoms;
}

const std::array<double, 3> standard_dipole = {0.3, -0.4, 1.8};

std::string frequency_log(const std::vector<GaussianAtom>& input, bool hessian) {
  return gaussian_banner + orientation("Input orientation:", input) +
         orientation("Standard orientation:", standard_water) + scf_done(-75.0) +
         dipole(standard_dipole) + (hessian ? freq_archive(-75.0, numbered_triangle(9)) : "");
}

class RotatedCopy : public ScratchTest {};

TEST_F(RotatedCopy, DipoleIsTurnedIntoTheInputOrientationOfTheHessian) {
  for (const Matrix& r : {about_x, about_z, both()}) {
    const std::vector<GaussianAtom> input = rotated_copy(r);
    const rotor::QcFrame f =
        last_frame(write("freq.log", frequency_log(input, true)), QcFormat::gaussian);
    for (std::size_t k = 0; k < 3; ++k) {
      for (std::size_t j = 0; j < 3; ++j) {
        EXPECT_NEAR(f.positions[3 * k + j], input[k].xyz[j], 5e-7);  // printed to 1e-6
      }
    }
    // The coordinates, printed to 1e-6 A over 1 A, fix the rotation to
    // about 1e-6 rad: the dipole (1.9 D) to a few 1e-6 D.
    const std::array<double, 3> expected = times(r, standard_dipole);
    ASSERT_TRUE(f.dipole);
    for (std::size_t j = 0; j < 3; ++j) {
      EXPECT_NEAR((*f.dipole)[j], expected[j], 1e-5) << j;
    }
    EXPECT_EQ(f.hessian.size(), 81u);
  }
}

TEST_F(RotatedCopy, WithoutAHessianTheStandardOrientationAndItsDipoleAsPrinted) {
  const rotor::QcFrame f =
      last_frame(write("sp.log", frequency_log(rotated_copy(both()), false)), QcFormat::gaussian);
  EXPECT_NEAR(f.positions[4], 0.7572, 1e-12);
  for (std::size_t j = 0; j < 3; ++j) {
    EXPECT_NEAR((*f.dipole)[j], standard_dipole[j], 1e-12);
  }
}

TEST_F(RotatedCopy, OrientationsOfTwoGeometriesAreAnError) {
  std::vector<GaussianAtom> input = rotated_copy(both());
  input[1].xyz[0] += 0.1;
  const std::string path = write("bad.log", frequency_log(input, true));
  // The standard block's heading, after the banner's 3 lines and the input
  // block's 9.
  EXPECT_THAT(read_error(path, QcFormat::gaussian), StartsWith(path + ":13: "));
  EXPECT_THAT(read_error(path, QcFormat::gaussian),
              HasSubstr("the standard orientation is not the geometry of the input orientation at "
                        "line 4"));
}

}  // namespace
