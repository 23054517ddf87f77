// read_frames on several threads gives what one thread gives, to the bit:
// the same arrays, the same sums, the same text, the same first error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "parallel_read.h"
#include "rotor/error.h"
#include "rotor/read_frames.h"
#include "rotor/xyz.h"

namespace {

using test_reader::expect_same;
using test_reader::ParallelRead;
using test_reader::random_frame;
using test_reader::read_all;
using test_reader::Result;
using test_reader::small_chunk;

// Ensembles that the threads split into chunks: each thread count gives
// the text and the bits one thread gives.
std::string frames_of_every_size(std::mt19937_64& rng) {
  // Small frames, frames larger than a whole window, blank lines between
  // them and after the last, and a last line without a newline.
  std::string text;
  for (int f = 0; f < 300; ++f) {
    text += random_frame(rng, f % 50 == 7 ? 3000 : 1 + static_cast<int>(rng() % 40));
    if (f % 17 == 0) {
      text += "\n  \n";
    }
  }
  // Lines longer than a whole window: a title, and an atom line.
  std::string long_lines = random_frame(rng, 2000);
  long_lines.insert(long_lines.find('\n') + 1, std::string(100000, 't'));
  long_lines.insert(long_lines.find('\n', 101000), std::string(100000, ' '));
  text += long_lines;
  text += random_frame(rng, 5);
  text.pop_back();
  return text;
}

std::string extended_frames(std::mt19937_64& rng) {
  // Frames laid out by their Properties, small ones and one larger than a
  // window, which all threads parse with its title's columns, between
  // plain frames.
  std::uniform_real_distribution<double> coordinate(-3.0, 3.0);
  std::string text;
  for (int f = 0; f < 120; ++f) {
    const int natoms = f == 61 ? 3000 : 1 + f % 11;
    if (f % 3 == 0) {
      text += random_frame(rng, natoms);
      continue;
    }
    text += std::to_string(natoms) +
            "\nLattice=\"9 0 0 0 9 0 0 0 9\" Properties=tag:I:1:species:S:1:pos:R:3:masses:R:1\n";
    for (int k = 0; k < natoms; ++k) {
      char line[160];
      std::snprintf(line, sizeof line, "%d C %.8f %.8f %.8f %.6f\n", k, coordinate(rng),
                    coordinate(rng), coordinate(rng), 1.0 + static_cast<double>(rng() % 1000) / 7);
      text += line;
    }
  }
  return text;
}

std::string titles_that_read_as_counts(std::mt19937_64& rng) {
  // Threads guess where frames begin in their chunks from lines that read
  // as counts; titles that do too must not change what is read.
  std::string text;
  for (int f = 0; f < 400; ++f) {
    text += random_frame(rng, 1 + f % 9, false, std::to_string(f % 4 == 0 ? 2 : 1 + f % 9));
  }
  return text;
}

std::string lines_longer_than_a_block(std::mt19937_64& rng) {
  // Count, title and atom lines longer than the threads' read blocks, in
  // the middle of an ensemble: what a thread cannot scan as a frame is
  // read as one thread reads it, and the reading goes on after it.
  const std::string wide(300 << 10, ' ');
  std::string text;
  for (int f = 0; f < 120; ++f) {
    text += random_frame(rng, 1 + f % 7);
  }
  text += "2" + wide + "\ntitle" + wide + "\nH 0 0 0" + wide + "\nO 0 0 1.1\n";
  for (int f = 0; f < 120; ++f) {
    text += random_frame(rng, 1 + f % 5);
  }
  return text;
}

std::string frames_of_a_given_count(std::mt19937_64& rng) {
  // With NATOMS given, count lines are ignored, as one thread ignores them.
  std::string text;
  for (int f = 0; f < 200; ++f) {
    text += random_frame(rng, 30, f % 3 == 0);
  }
  return text;
}

TEST_F(ParallelRead, EnsemblesReadAsOneThreadReadsThem) {
  const struct {
    const char* name;
    std::string (*make)(std::mt19937_64&);
    unsigned seed;
    std::vector<std::int32_t> threads;
    std::int32_t natoms;
  } cases[] = {
      {"every size", frames_of_every_size, 9, {2, 3, 7, 16}, rotor::count_from_file},
      {"extended", extended_frames, 31, {2, 7}, rotor::count_from_file},
      {"titles", titles_that_read_as_counts, 29, {2, 5, 9}, rotor::count_from_file},
      {"long lines", lines_longer_than_a_block, 31, {2, 6}, rotor::count_from_file},
      {"given count", frames_of_a_given_count, 13, {5}, 30},
  };
  for (const auto& c : cases) {
    std::mt19937_64 rng(c.seed);
    const std::string path = write(std::string(c.name) + ".xyz", c.make(rng));
    const Result one = read_all(path, 1, true, c.natoms);
    ASSERT_EQ(one.error, "") << c.name;
    for (const std::int32_t threads : c.threads) {
      expect_same(read_all(path, threads, true, c.natoms), one,
                  std::string(c.name) + ", " + std::to_string(threads) + " threads");
    }
    expect_same(read_all(path, 7, false, c.natoms), read_all(path, 1, false, c.natoms),
                std::string(c.name) + ", the first frame only");
  }
}

// The first error in file order, with the message and line one thread
// gives, after the text of every frame before it.
TEST_F(ParallelRead, FirstErrorInFileOrder) {
  std::mt19937_64 rng(17);
  const std::string big = random_frame(rng, 3000);
  std::string many_errors = big;
  // Bad lines in several chunks at once: the first one is reported.
  for (const std::size_t at : {40000u, 70000u, 130000u}) {
    const std::size_t line = many_errors.find('\n', at) + 1;
    many_errors.insert(line, "Xx 0 0 0\n");
  }
  many_errors.replace(0, 4, "3003");

  std::string frames;
  for (int f = 0; f < 100; ++f) {
    frames += random_frame(rng, 20);
  }
  const struct {
    const char* name;
    std::string text;
    bool all_frames;
  } cases[] = {
      {"errors.xyz", many_errors, false},
      {"count_too_large.xyz", "3500" + big.substr(4), false},
      // The file ends in the middle of its last atom line.
      {"truncated_line.xyz", big.substr(0, big.rfind('\n', big.size() - 2) + 1) + "C 0.5 1.5",
       false},
      {"bad_frame.xyz", frames + "2\nt\nH 0 0 0\nH 0 zero 1\n" + frames, true},
      {"bad_count.xyz", frames + "two\nt\n" + frames, true},
      {"truncated_frame.xyz", frames + big.substr(0, big.size() / 2), true},
      {"empty.xyz", "", true},
      {"junk_after.xyz", frames + "\n\nnot a frame\n", true},
      // A line longer than a window, read alone, with a CR that is not the
      // line end's: it stays, and the coordinate before it is bad.
      {"long_line_two_crs.xyz", "1\nt\nC 0 0" + std::string(40000, ' ') + "0.5\r\r\n", false},
      // Blank but for a CR that does not end it: not a blank line.
      {"cr_inside.xyz", frames + " \r \n" + frames, true},
  };
  for (const auto& c : cases) {
    const std::string path = write(c.name, c.text);
    const Result one = read_all(path, 1, c.all_frames);
    ASSERT_NE(one.error, "") << c.name;
    EXPECT_NE(one.text.empty(), c.all_frames && c.text.size() > 1000) << c.name;
    for (const std::int32_t threads : {2, 7}) {
      expect_same(read_all(path, threads, c.all_frames), one,
                  std::string(c.name) + " on " + std::to_string(threads) + " threads");
    }
  }
}

TEST_F(ParallelRead, AFileThatShrinksIsAnError) {
  std::mt19937_64 rng(21);
  std::string text;
  for (int f = 0; f < 400; ++f) {
    text += random_frame(rng, 20);
  }
  const std::string path = write("shrinking.xyz", text);
  rotor::FrameOptions options;
  options.threads = 4;
  options.all_frames = true;
  options.chunk_bytes = small_chunk;
  std::FILE* sink = std::tmpfile();
  // The work on the first frame cuts the file while it is being read.
  const auto cut = [&](const rotor::FrameView& f, std::FILE*) {
    if (f.index == 0) {
      ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(text.size() / 2)), 0);
    }
  };
  EXPECT_THAT([&] { rotor::read_frames(path, options, cut, sink); },
              ::testing::ThrowsMessage<rotor::Error>(::testing::StrEq(
                  "cannot read '" + path + "': the file became shorter while it was read")));
  std::fclose(sink);
}

// Each frame's index, energy and dipole, as their bits, in file order; or
// the message thrown.
std::pair<std::string, std::string> title_values(const std::string& path, std::int32_t threads) {
  rotor::FrameOptions options;
  options.threads = threads;
  options.all_frames = true;
  options.chunk_bytes = small_chunk;
  options.title_energy = true;
  options.title_dipole = true;
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* sink = open_memstream(&buffer, &size);
  std::string error;
  try {
    rotor::read_frames(
        path, options,
        [](const rotor::FrameView& f, std::FILE* out) {
          std::fprintf(out, "%lld", static_cast<long long>(f.index));
          if (f.energy) {
            std::fprintf(out, " E%a", *f.energy);
          }
          if (f.dipole) {
            std::fprintf(out, " D%a,%a,%a", (*f.dipole)[0], (*f.dipole)[1], (*f.dipole)[2]);
          }
          std::fputc('\n', out);
        },
        sink);
  } catch (const rotor::Error& e) {
    error = e.what();
  }
  std::fclose(sink);
  std::string text(buffer, size);
  std::free(buffer);
  return {text, error};
}

// Energies and dipoles of the titles, read on all threads, small frames and
// one larger than a window alike: the bits and the messages of one thread.
TEST_F(ParallelRead, TitleEnergiesAndDipolesAsOneThreadReadsThem) {
  std::mt19937_64 rng(41);
  const char* const titles[] = {"-40.123456789", " energy: -40.5 gnorm: 0.001 xtb: 6.6.1",
                                "energy=-1091.25 dipole=\"0.1 -0.2 0.3\"", "no energy here"};
  std::string text;
  for (int f = 0; f < 200; ++f) {
    text += random_frame(rng, f == 97 ? 3000 : 1 + f % 13, false, titles[f % 4]);
  }
  const std::string path = write("energies.xyz", text);
  const auto one = title_values(path, 1);
  ASSERT_EQ(one.second, "");
  ASSERT_EQ(std::count(one.first.begin(), one.first.end(), 'E'), 150);
  for (const std::int32_t threads : {2, 7}) {
    EXPECT_EQ(title_values(path, threads), one) << threads << " threads";
  }
  // A bad energy late in the file, and one in the large frame's title: the
  // first in file order, with one thread's message.
  for (const int bad : {150, 97}) {
    std::mt19937_64 again(41);
    std::string broken;
    for (int f = 0; f < 200; ++f) {
      broken += random_frame(again, f == 97 ? 3000 : 1 + f % 13, false,
                             f == bad || f == 180 ? "nan" : titles[f % 4]);
    }
    const std::string bad_path = write("bad_energy.xyz", broken);
    const auto serial = title_values(bad_path, 1);
    ASSERT_THAT(serial.second, ::testing::StartsWith(bad_path + ":"));
    for (const std::int32_t threads : {2, 7}) {
      EXPECT_EQ(title_values(bad_path, threads), serial) << threads << " threads";
    }
  }
}

}  // namespace
