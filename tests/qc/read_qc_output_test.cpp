// The one way in: files and descriptors, the formats it does not read,
// and the Frame view of a frame.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "qc/gaussian_text.h"
#include "qc/qc_test_files.h"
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

}  // namespace
