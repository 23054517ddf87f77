#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "rotor/rotor.h"

namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

struct Frame {
  std::vector<char> symbols;
  std::vector<double> masses;
  std::vector<double> coords;
  bool operator==(const Frame&) const = default;
};

std::vector<Frame> all_frames(rotor::FrameReader& reader, std::int32_t natoms) {
  std::vector<Frame> frames;
  Frame f;
  while (reader.next(f.symbols, f.masses, f.coords, natoms, 3)) {
    frames.push_back(f);
  }
  return frames;
}

const std::string ensemble =
    "2\nfirst\nH 0 0 0\nH 0 0 0.74\n"
    "\n  \n"  // blank lines between frames are passed over
    "3\nsecond\r\nO 0 0 0.1\nH 0 0.7 -0.4\n37Cl 0 -0.7 -0.4\n"
    "1\nthird, the last line without a newline\nC 1 2 3";

TEST(FrameReader, ReadsEachFrameInTurn) {
  rotor::FrameReader reader(ensemble, "e.xyz");
  const std::vector<Frame> frames = all_frames(reader, rotor::count_from_file);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].coords, (std::vector<double>{0, 0, 0, 0, 0, 0.74}));
  EXPECT_EQ(std::string(frames[1].symbols.begin(), frames[1].symbols.end()), "OHC");
  EXPECT_EQ(frames[1].masses[2], rotor::nuclide_mass(17, 37));
  EXPECT_EQ(frames[2].coords, (std::vector<double>{1, 2, 3}));
  Frame f;
  EXPECT_FALSE(reader.next(f.symbols, f.masses, f.coords, 0, 3)) << "the end stays the end";
}

TEST(FrameReader, BlankLinesAloneEndTheInput) {
  for (const char* tail : {"", "\n", "\n\n   \n\t\n", "\r\n \r\n"}) {
    const std::string text = "1\nt\nH 0 0 0\n" + std::string(tail);
    rotor::FrameReader reader(text, "e.xyz");
    EXPECT_EQ(all_frames(reader, 0).size(), 1u) << "tail '" << tail << "'";
  }
  rotor::FrameReader reader("1\nt\nH 0 0 0\n\nx\n", "e.xyz");
  Frame f;
  ASSERT_TRUE(reader.next(f.symbols, f.masses, f.coords, 0, 3));
  EXPECT_THAT([&] { reader.next(f.symbols, f.masses, f.coords, 0, 3); },
              ThrowsMessage<rotor::Error>(
                  StrEq("e.xyz:5: atom count must be an integer from 1 to 2147483647, 'x'")));
}

TEST(FrameReader, GivenCountPassesOverEveryCountLine) {
  rotor::FrameReader reader("9\na\nH 0 0 0\nnonsense\nb\nH 0 0 1\n", "e.xyz");
  const std::vector<Frame> frames = all_frames(reader, 1);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].coords, (std::vector<double>{0, 0, 1}));
}

TEST(FrameReader, ArraysStopGrowingAtTheLargestFrame) {
  std::string text;
  for (int k = 0; k < 50; ++k) {
    const int natoms = k == 3 ? 40 : 1 + k % 7;
    text += std::to_string(natoms) + "\n\n";
    for (int a = 0; a < natoms; ++a) {
      text += "C " + std::to_string(a) + " 0 0\n";
    }
  }
  rotor::FrameReader reader(text, "e.xyz");
  Frame f;
  for (int k = 0; k < 4; ++k) {
    ASSERT_TRUE(reader.next(f.symbols, f.masses, f.coords, 0, 3));
  }
  const char* symbols = f.symbols.data();
  const double* coords = f.coords.data();
  int frames = 4;
  while (reader.next(f.symbols, f.masses, f.coords, 0, 3)) {
    EXPECT_EQ(f.symbols.data(), symbols);
    EXPECT_EQ(f.coords.data(), coords);
    ++frames;
  }
  EXPECT_EQ(frames, 50);
}

// The descriptor reader, in blocks so small that lines straddle refills and
// the buffer has to grow, reads the same frames as the reader of memory.
TEST(FrameReader, SmallBlocksReadWhatMemoryReads) {
  const int fd = memfd_create("frames", MFD_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, ensemble.data(), ensemble.size()), static_cast<ssize_t>(ensemble.size()));
  rotor::FrameReader from_memory(ensemble, "e.xyz");
  const std::vector<Frame> expected = all_frames(from_memory, 0);
  for (const std::size_t block : {1, 2, 7, 64, 4096}) {
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    rotor::FrameReader from_fd(fd, "e.xyz", block);
    EXPECT_EQ(all_frames(from_fd, 0), expected) << "block " << block;
  }
  close(fd);
}

}  // namespace
