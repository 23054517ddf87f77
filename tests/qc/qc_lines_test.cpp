// The lines and fields every reader of the layer reads with: line ends,
// over-long lines, and what a number is.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qc/gaussian_text.h"
#include "qc/qc_test_files.h"
#include "scratch_dir.h"

namespace {

using rotor::QcFormat;
using ::testing::HasSubstr;

class QcLines : public ScratchTest {};

std::string with_crlf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    out += c == '\n' ? "\r\n" : std::string(1, c);
  }
  return out;
}

TEST_F(QcLines, CrlfLineEndsReadAsNewlines) {
  const std::string log = gaussian_banner + orientation("Standard orientation:", standard_water) +
                          scf_done(-75.25) + dipole({0.5, 0.0, 1.5});
  const rotor::QcFrame plain = last_frame(write("lf.log", log), QcFormat::gaussian);
  const rotor::QcFrame crlf = last_frame(write("crlf.log", with_crlf(log)), QcFormat::gaussian);
  EXPECT_EQ(crlf.positions, plain.positions);
  EXPECT_EQ(crlf.energy, -75.25);
  EXPECT_EQ(crlf.dipole, plain.dipole);
}

TEST_F(QcLines, ALineLongerThanABlockIsPassedOverWhereNothingIsWanted) {
  // 3 MiB on one line, three blocks' worth, between the banner and the
  // geometry.
  const std::string log = gaussian_banner + " " + std::string(3 << 20, 'x') + "\n" +
                          orientation("Standard orientation:", standard_water) + scf_done(-75.0);
  const rotor::QcFrame f = last_frame(write("long.log", log), QcFormat::gaussian);
  EXPECT_EQ(f.line, 5);
  EXPECT_EQ(f.energy, -75.0);
}

TEST_F(QcLines, NumbersAreDecimalsWithAnEOrDExponentAndNothingElse) {
  // The energy field of ORCA's final energy line, read as each program
  // may write a number.
  const struct {
    const char* field;
    double value;  // NaN: not a number
  } cases[] = {
      {"-75.5", -75.5},   {"+75.5", 75.5}, {"-7.55E+01", -75.5}, {"-7.55D+01", -75.5},
      {"-7.55d1", -75.5}, {"-75.", -75.0}, {"-.5", -0.5},        {"nan", NAN},
      {"inf", NAN},       {"1e999", NAN},  {"-75.5x", NAN},      {"--75.5", NAN},
      {"+-75.5", NAN},    {"0x1p3", NAN},  {"7,5", NAN},         {"-75.5.1", NAN},
  };
  for (const auto& c : cases) {
    const std::string text =
        "* O   R   C   A *\nCARTESIAN COORDINATES (ANGSTROEM)\n-----\n  H 0 0 0\n\n"
        "FINAL SINGLE POINT ENERGY " +
        std::string(c.field) + "\n";
    const std::string path = write("n.out", text);
    if (std::isnan(c.value)) {
      EXPECT_EQ(read_error(path, QcFormat::orca),
                path + ":6: final energy is not a number, '" + c.field + "'");
    } else {
      EXPECT_EQ(last_frame(path, QcFormat::orca).energy, c.value) << c.field;
    }
  }
}

TEST_F(QcLines, AMissingFieldQuotesItsLine) {
  const std::string path = write("m.out", "CARTESIAN COORDINATES (ANGSTROEM)\n-----\n  H 0 0\n\n");
  EXPECT_EQ(read_error(path, QcFormat::orca),
            path + ":3: the line ends before its coordinate, '  H 0 0'");
}

}  // namespace
