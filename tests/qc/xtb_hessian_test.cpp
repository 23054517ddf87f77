/*
 * Writes symmetric matrices as xtb hessian text into a scratch directory, reads them back and
 * compares shape and elements, then damages such text in several ways and checks the error's line
 * and message. One generator feeds both tests, so a change to its layout or numbering also moves
 * the expected counts and lines.
 */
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
using ::testing::HasSubstr;
using ::testing::StartsWith;

// xtb's layout: "$hessian", then each row from a line of its own, five
// values a line.
std::string xtb_hessian(std::size_t n, double skew = 0.0) {
  std::string s = "$hessian" + std::string(72, ' ') + "\n";
  char text[32];
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      // Ten decimals keep a skew as small as 1.98e-7, written as 0.0000001980.
      std::snprintf(text, sizeof text, "%16.10f",
                    numbered_element(i, j) + (i == 2 && j == 1 ? skew : 0.0));
      s += text;
      // For n = 9 a row breaks after 5 and 9 values; for 15 the last break meets both conditions
      // yet gives one newline.
      if (j % 5 == 4 || j + 1 == n) {
        s += "\n";
      }
    }
  }
  return s;
}

class XtbHessian : public ScratchTest {};

TEST_F(XtbHessian, TheWholeMatrixAndItsAtomsWithoutAGeometry) {
  // 9 columns: rows of a full and a short line; 15: rows of full lines.
  for (const std::size_t n : {std::size_t{9}, std::size_t{15}}) {
    SCOPED_TRACE(n);
    const rotor::QcFrame f = last_frame(write("hessian", xtb_hessian(n)), QcFormat::xtb_hessian);
    EXPECT_EQ(f.line, 1);
    EXPECT_EQ(f.natoms(), static_cast<std::int32_t>(n / 3));
    // Fatal on a mismatch, since the loops below index up to n * n - 1.
    ASSERT_EQ(f.hessian.size(), n * n);
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        EXPECT_NEAR(f.hessian[i * n + j], numbered_element(i, j), 1e-12) << i << "," << j;
      }
    }
    EXPECT_TRUE(f.positions.empty());
    EXPECT_FALSE(f.energy);
    const rotor::Frame view = f.frame();
    EXPECT_EQ(view.natoms, static_cast<std::int32_t>(n / 3));
    EXPECT_FALSE(view.held());
    EXPECT_EQ(view.hessian.size(), n * n);
  }
}

TEST_F(XtbHessian, BadInputIsAnErrorAtItsLine) {
  const std::string good = xtb_hessian(9);
  std::string letters = good;
  // The replacement is also 12 characters, so the columns stay aligned.
  letters.replace(letters.find("0.0210000000"), 12, "0.02100000z0");
  const struct {
    std::string text;
    std::int64_t line;
    // Searching from size - 2 skips the final newline, so the cut drops the last row's short line:
    // 81 - 4 = 77 values.
    const char* what;
  } cases[] = {
      {good.substr(0, good.rfind('\n', good.size() - 2) + 1), 1,
       "the hessian's 77 values are not 3N rows of 3N values"},
      {letters, 2, "a hessian value is not a number, '0.02100000z0'"},
      {xtb_hessian(9, 2e-6 * 0.099), 1, "the hessian is not symmetric within 1e-6"},
      {"$hessian\n", 1, "the hessian's 0 values are not 3N rows"},
      {xtb_hessian(8), 1, "the hessian's 64 values are not 3N rows"},
  };
  for (const auto& c : cases) {
    const std::string path = write("hessian", c.text);
    const std::string message = read_error(path, QcFormat::xtb_hessian);
    EXPECT_THAT(message, StartsWith(path + ":" + std::to_string(c.line) + ": ")) << c.what;
    EXPECT_THAT(message, HasSubstr(c.what));
  }
}

}  // namespace
