#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qc/gaussian_text.h"
#include "qc/qc_test_files.h"
#include "scratch_dir.h"

namespace {

using rotor::QcFormat;

class GaussianArchive : public ScratchTest {
 protected:
  rotor::QcFrame read_log(const std::string& entry_lines) {
    return last_frame(
        write("a.log", gaussian_banner + orientation("Input orientation:", standard_water) +
                           entry_lines + " Normal termination of Gaussian 16\n"),
        QcFormat::gaussian);
  }
};

TEST_F(GaussianArchive, FieldsAndNumbersCutAtAnyPointReadAlike) {
  // Gaussian cuts at 70 characters; every width cuts the fields and the
  // numbers somewhere else, and the entry must read the same. (The first
  // line holds at least the "1\1\" that tells an entry.)
  const std::string entry = freq_entry(-74.9659012, numbered_triangle(9));
  for (std::size_t width = 4; width <= 80; ++width) {
    SCOPED_TRACE(width);
    const rotor::QcFrame f = read_log(archive(entry, width));
    EXPECT_EQ(f.energy, -74.9659012);  // no SCF Done: the archive's HF=
    ASSERT_EQ(f.hessian.size(), 81u);
    for (std::size_t i = 0; i < 9; ++i) {
      for (std::size_t j = 0; j < 9; ++j) {
        ASSERT_NEAR(f.hessian[i * 9 + j], numbered_element(i, j), 1e-12) << i << "," << j;
      }
    }
  }
}

TEST_F(GaussianArchive, BarSeparatorsAndAnEnergyOfEachState) {
  std::string entry = freq_entry(-74.9659012, numbered_triangle(9));
  for (char& c : entry) {
    c = c == '\\' ? '|' : c;
  }
  entry.replace(entry.find("HF=-74.9659012"), 14, "HF=-74.5,-74.25");
  const rotor::QcFrame f = read_log(archive(entry));
  EXPECT_EQ(f.energy, -74.25);
  EXPECT_EQ(f.hessian.size(), 81u);
}

TEST_F(GaussianArchive, AnEntryWithoutNImagHasNoHessian) {
  // An optimisation's entry ends "\\@", its last section the results.
  const rotor::QcFrame f = read_log(
      archive("1\\1\\GINC\\FOpt\\RHF\\STO-3G\\H2O1\\T\\0\\\\#p opt\\\\w\\\\0,1\\O,0.,0.,0.\\\\"
              "Version=x\\HF=-75.5\\PG=C02V\\\\@"));
  EXPECT_EQ(f.energy, -75.5);
  EXPECT_TRUE(f.hessian.empty());
}

TEST_F(GaussianArchive, AnEntryThatDoesNotEndIsAnError) {
  std::string entry = freq_entry(-74.9659012, numbered_triangle(9));
  entry.resize(entry.size() - 30);
  const std::string log =
      gaussian_banner + orientation("Input orientation:", standard_water) + archive(entry);
  const std::string path = write("cut.log", log);
  const auto lines = std::count(log.begin(), log.end(), '\n');
  EXPECT_EQ(read_error(path, QcFormat::gaussian),
            path + ":" + std::to_string(lines) + ": the file ends inside the archive entry");
}

}  // namespace
