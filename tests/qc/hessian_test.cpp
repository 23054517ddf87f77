// Full Hessians must be symmetric within 1e-6 of their largest element,
// whatever their scale.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "qc/gaussian_text.h"
#include "qc/qc_test_files.h"
#include "scratch_dir.h"

namespace {

using rotor::QcFormat;
using ::testing::HasSubstr;

// xtb's layout of the numbered 9 x 9 matrix times `scale`, element (3, 2)
// off its mirror by `skew` times the largest element.
std::string skewed_hessian(double scale, double skew) {
  const double largest = numbered_element(8, 8) * scale;
  std::string s = "$hessian\n";
  char text[40];
  for (std::size_t i = 0; i < 9; ++i) {
    for (std::size_t j = 0; j < 9; ++j) {
      const double h = numbered_element(i, j) * scale + (i == 2 && j == 1 ? skew * largest : 0.0);
      std::snprintf(text, sizeof text, " %.15e", h);
      s += text;
      if (j == 4 || j == 8) {
        s += "\n";
      }
    }
  }
  return s;
}

class HessianSymmetry : public ScratchTest {};

TEST_F(HessianSymmetry, TheToleranceIsRelativeToTheLargestElement) {
  const struct {
    double scale;
    double skew;
    bool symmetric;
  } cases[] = {
      {1.0, 0.0, true},
      {1.0, 0.5e-6, true},
      {1.0, 0.9e-6, true},
      {1.0, 1.1e-6, false},
      {1.0, 1e-3, false},
      // 0.5e-6 of a largest element of 99 is 5e-5: still symmetric.
      {1000.0, 0.5e-6, true},
      {1000.0, 2e-6, false},
      // And of a tiny Hessian, tiny gaps count.
      {1e-6, 0.5e-6, true},
      {1e-6, 2e-6, false},
  };
  for (const auto& c : cases) {
    const std::string path = write("hessian", skewed_hessian(c.scale, c.skew));
    const std::string message = read_error(path, QcFormat::xtb_hessian);
    if (c.symmetric) {
      EXPECT_EQ(message, "") << c.scale << " " << c.skew;
    } else {
      EXPECT_THAT(message, HasSubstr(path + ":1: the hessian is not symmetric within 1e-6 of its "
                                            "largest element, 'H(3,2) = "))
          << c.scale << " " << c.skew;
    }
  }
}

TEST_F(HessianSymmetry, TheMatrixIsKeptAsWritten) {
  // Within the tolerance the elements are not averaged: they are what the
  // file says.
  const rotor::QcFrame f =
      last_frame(write("hessian", skewed_hessian(1.0, 0.5e-6)), QcFormat::xtb_hessian);
  // (Written to 16 digits: the gap to within 1e-15 of 0.04.)
  EXPECT_NEAR(f.hessian[2 * 9 + 1] - f.hessian[1 * 9 + 2], 0.5e-6 * numbered_element(8, 8), 1e-15);
}

}  // namespace
