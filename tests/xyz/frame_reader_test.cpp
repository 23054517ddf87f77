/*
 * Checks rotor::FrameReader over text in memory and over a file descriptor, and that both give the
 * same frames and the same error text. next() copies each frame out of the reader's arrays into an
 * owning Frame, all_frames() gathers the copies until the reader reports the end, and read_all()
 * also keeps the message of an error that stopped it. Tests on a descriptor write the text to a
 * memfd and rewind it before a reader starts, because writing and reading move the same file
 * offset.
 */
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

// A copy of what a frame read holds, which the reader's next frame
// replaces.
struct Frame {
  std::vector<std::uint8_t> elements;
  std::vector<double> masses;
  std::vector<double> coords;
  // Doubles compare exactly here, so two routes through the reader must agree on the value, not
  // merely come close.
  bool operator==(const Frame&) const = default;
};

// Returns false at the end of the input and leaves f as it was. A natoms of 0 takes the count from
// each frame's own count line; a reader's error passes through as an exception.
bool next(rotor::FrameReader& reader, Frame& f, std::int32_t natoms) {
  rotor::Frame read;
  if (!reader.next(read, natoms, 3)) {
    return false;
  }
  f.elements.assign(read.elements.begin(), read.elements.end());
  f.masses.assign(read.masses.begin(), read.masses.end());
  f.coords.assign(read.positions.begin(), read.positions.end());
  return true;
}

// An error thrown midway loses the frames gathered so far; read_all() is the one that keeps them.
std::vector<Frame> all_frames(rotor::FrameReader& reader, std::int32_t natoms) {
  std::vector<Frame> frames;
  Frame f;
  while (next(reader, f, natoms)) {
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
  // The 37 of 37Cl changes the mass, checked next, but not the element, which stays 17.
  EXPECT_EQ(frames[1].elements, (std::vector<std::uint8_t>{8, 1, 17}));
  EXPECT_EQ(frames[1].masses[2], rotor::nuclide_mass(17, 37));
  EXPECT_EQ(frames[2].coords, (std::vector<double>{1, 2, 3}));
  Frame f;
  EXPECT_FALSE(next(reader, f, 0)) << "the end stays the end";
}

TEST(FrameReader, EverySymbolGetsTheMassOfItsNuclide) {
  // The reader's masses by symbol are a table of their own; they must be
  // the masses parse_symbol finds: each element's default nuclide, D and T.
  std::vector<std::string> symbols{"D", "T"};
  // D and T take indices 0 and 1, so element z lands at index z + 1: carbon, z = 6, is at 7, which
  // is the 2 + 5 below, and i - 1 gives the atomic number back.
  for (std::int32_t z = 1; z <= 118; ++z) {
    symbols.emplace_back(rotor::element_symbol(z));
  }
  std::string text = std::to_string(symbols.size()) + "\nall\n";
  for (const std::string& s : symbols) {
    text += s + " 0 0 0\n";
  }
  rotor::FrameReader reader(text, "e.xyz");
  const std::vector<Frame> frames = all_frames(reader, rotor::count_from_file);
  ASSERT_EQ(frames.size(), 1u);
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    EXPECT_EQ(frames[0].masses[i], rotor::symbol_mass(symbols[i])) << symbols[i];
  }
  EXPECT_EQ(frames[0].masses[0], rotor::nuclide_mass(1, 2));
  EXPECT_EQ(frames[0].masses[1], rotor::nuclide_mass(1, 3));
  EXPECT_EQ(frames[0].masses[2 + 5], 12.0) << "carbon-12 by definition of u";
  // Each atom's element is its atomic number, hydrogen's for D and T.
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    EXPECT_EQ(frames[0].elements[i], i < 2 ? 1 : i - 1) << symbols[i];
  }
  // The same by the slow path, with mass numbers and labels.
  rotor::FrameReader labelled("3\nt\n13C 0 0 0\n2H1 0 0 1\nCl7 1 0 0\n", "e.xyz");
  // Digits before the letters are a mass number and digits after them a label, so Cl7 is plain
  // chlorine.
  EXPECT_EQ(all_frames(labelled, 0).at(0).elements, (std::vector<std::uint8_t>{6, 1, 17}));
}

TEST(FrameReader, BlankLinesAloneEndTheInput) {
  for (const char* tail : {"", "\n", "\n\n   \n\t\n", "\r\n \r\n"}) {
    const std::string text = "1\nt\nH 0 0 0\n" + std::string(tail);
    rotor::FrameReader reader(text, "e.xyz");
    EXPECT_EQ(all_frames(reader, 0).size(), 1u) << "tail '" << tail << "'";
  }
  rotor::FrameReader reader("1\nt\nH 0 0 0\n\nx\n", "e.xyz");
  Frame f;
  // The first frame must come out whole; the fault behind it shows only in the call that reaches
  // it.
  ASSERT_TRUE(next(reader, f, 0));
  EXPECT_THAT([&] { next(reader, f, 0); },
              ThrowsMessage<rotor::Error>(
                  StrEq("e.xyz:5: atom count must be an integer from 1 to 2147483647, 'x'")));
}

TEST(FrameReader, GivenCountPassesOverEveryCountLine) {
  // With a count of 1 each frame is three lines, so neither 9 nor nonsense is read as a number and
  // the six lines make two frames.
  rotor::FrameReader reader("9\na\nH 0 0 0\nnonsense\nb\nH 0 0 1\n", "e.xyz");
  const std::vector<Frame> frames = all_frames(reader, 1);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].coords, (std::vector<double>{0, 0, 1}));
}

TEST(FrameReader, ArraysStopGrowingAtTheLargestFrame) {
  std::string text;
  for (int k = 0; k < 50; ++k) {
    // Frame 3 has 40 atoms and the others 1 to 7, so nothing after it needs more room.
    const int natoms = k == 3 ? 40 : 1 + k % 7;
    text += std::to_string(natoms) + "\n\n";
    for (int a = 0; a < natoms; ++a) {
      text += "C " + std::to_string(a) + " 0 0\n";
    }
  }
  rotor::FrameReader reader(text, "e.xyz");
  // The reader's own Frame is used here, since the copy made by next() would hide the addresses
  // under test.
  rotor::Frame f;
  // Four reads take in frame 3, the largest; from then on the arrays must stay where they are.
  for (int k = 0; k < 4; ++k) {
    ASSERT_TRUE(reader.next(f, 0, 3));
  }
  const std::uint8_t* elements = f.elements.data();
  const double* coords = f.positions.data();
  int frames = 4;
  while (reader.next(f, 0, 3)) {
    EXPECT_EQ(f.elements.data(), elements);
    EXPECT_EQ(f.positions.data(), coords);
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
  // A block of 1 splits every line of more than one byte, while 4096 holds the whole text at once.
  for (const std::size_t block : {1, 2, 7, 64, 4096}) {
    // The reader before has left the offset at the end, so without this the next one would find no
    // frames.
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    rotor::FrameReader from_fd(fd, "e.xyz", block);
    EXPECT_EQ(all_frames(from_fd, 0), expected) << "block " << block;
  }
  close(fd);
}

// What a reader gives: its frames, then its error if any.
struct Read {
  std::vector<Frame> frames;
  std::string error;
  bool operator==(const Read&) const = default;
};

// The result is declared outside the try, so frames read before a fault are kept beside its
// message. An empty error means the input ended normally.
Read read_all(rotor::FrameReader& reader) {
  Read r;
  Frame f;
  try {
    while (next(reader, f, rotor::count_from_file)) {
      r.frames.push_back(f);
    }
  } catch (const rotor::Error& e) {
    r.error = e.what();
  }
  return r;
}

TEST(FrameReader, LinesTooLongForTheBlockFailAndSucceedAsHeldLines) {
  // In blocks of 5 bytes nearly every line is read byte by byte rather
  // than held; the frames and the first fault must be the same.
  const std::string atoms = "O 0 0 0.118941\nH 0 0.755981 -0.475764\nH 0 -0.755981 -0.475764\n";
  // Good and faulty inputs stand side by side: the reader of memory sets what each must give, so a
  // new case needs only its text.
  const std::string cases[] = {
      "3\nProperties=species:S:1:pos:R:3:masses:R:1 pbc=\"F F F\"\n"
      "O 0 0 0.1 15.99\r\nH 0 0.7 -0.4 2.014\r\nH 0 -0.7 -0.4 2.014\r\n",
      "3\nx=\"Properties=no\" Properties=\"tags:I:1:species:S:1:pos:R:3\"\n"
      "1 O 0 0 0.1\n2 H 0 0.7 -0.4\n3 H 0 -0.7 -0.4 trailing\ttext\n",
      "    3    \r\ntitle\n" + atoms + "\n \t \n1\n\nC   1   2   3   \r",
      "3\nt\nO 0 0 0.118941 " + std::string(3000, 'x') + "\nH 0 0 1\nH 0 1 0",
      "3\nt\nO\t0 0 0.1\n",
      "3\nt\nO 0 0 0.1\t\n",
      "3\nt\nO 0 0 0.1 \x01\n",
      "3\x00\n",
      "\xef\xbb\xbf"
      "3\nt\n" +
          atoms,
      "3\nt\n8 0 0 0.1\n",
      "3\nt\nO 0 0\n",
      "3\nt\nO 0 0 " + std::string(70000, '7') + "\n",
      "3\nProperties=species:S:1:pos:R:3:masses:R:1\nO 0 0 0.1\n",
      "3\nProperties=species:S:1:pos:R:3:masses:R:1\nO 0 0 0.1 -1\n",
      "3\n" + std::string(70000, ' ') + "Properties=species:S:1:pos:R:3\n" + atoms,
      "3\n" + std::string(70000, ' ') + "long title\n" + atoms,
      "3\nt\n" + atoms + "x\n",
      "3\nt\nO 0 0 0.1\r\r\nH 0 0 1\rH 0 1 0\n",
  };
  for (const std::string& text : cases) {
    rotor::FrameReader from_memory(text, "e.xyz");
    const Read expected = read_all(from_memory);
    const int fd = memfd_create("frames", MFD_CLOEXEC);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    rotor::FrameReader from_fd(fd, "e.xyz", 5);
    // Only the first 80 bytes are shown on a failure, as some cases run to 70000 characters.
    EXPECT_EQ(read_all(from_fd), expected) << text.substr(0, 80) << "\n" << expected.error;
    close(fd);
  }
}

TEST(FrameReader, AFileThatShrinksIsAnError) {
  std::string text;
  // A thousand frames make 17890 bytes, far more than the 64-byte block, so most of the file is
  // still unread after the first frame.
  for (int f = 0; f < 1000; ++f) {
    text += "1\nframe\nC 0 0 " + std::to_string(f) + "\n";
  }
  const int fd = memfd_create("shrinking", MFD_CLOEXEC);
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
  rotor::FrameReader reader(fd, "s.xyz", 64);
  Frame f;
  ASSERT_TRUE(next(reader, f, rotor::count_from_file));
  // The cut comes after reading has begun, and at a point well past what the first block holds.
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(text.size() / 2)), 0);
  EXPECT_THAT(
      [&] {
        // Frames before the cut may still be read. Were the cut taken for a normal end, the loop
        // would finish without throwing and the test would fail.
        while (next(reader, f, rotor::count_from_file)) {
        }
      },
      ThrowsMessage<rotor::Error>(
          StrEq("cannot read 's.xyz': the file became shorter while it was read")));
  close(fd);
}

}  // namespace
