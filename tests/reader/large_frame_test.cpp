// Frames larger than the reader's window, their atom lines parsed on all
// threads into one set of arrays: the arrays and their sums have the bits
// of one thread's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "../physics/blocks.h"
#include "parallel_read.h"
#include "rotor/inertia.h"
#include "rotor/molecule.h"
#include "rotor/read_frames.h"

namespace {

using test_blocks::bits;
using test_blocks::BlockedSumsRead;
using test_blocks::random_frames;
using test_blocks::sizes;
using test_reader::expect_same;
using test_reader::ParallelRead;
using test_reader::random_frame;
using test_reader::read_all;
using test_reader::Result;
using ::testing::StartsWith;

TEST_F(ParallelRead, OneLargeFrameHasTheBitsOfOneThread) {
  std::mt19937_64 rng(5);
  const std::string path = write("large.xyz", random_frame(rng, 20000));
  const Result one = read_all(path, 1, false);
  ASSERT_EQ(one.error, "");
  ASSERT_EQ(one.bits.size(), 12u);
  for (const std::int32_t threads : {2, 7}) {
    expect_same(read_all(path, threads, false), one, std::to_string(threads) + " threads");
  }
  // A given count smaller than the file's reads only that many atoms.
  const Result first = read_all(path, 1, false, 777);
  EXPECT_THAT(first.text, StartsWith("0 777 "));
  expect_same(read_all(path, 7, false, 777), first, "777 atoms on 7 threads");
}

TEST_F(ParallelRead, ALargeFrameOfTheShortestLines) {
  // Eight bytes a line: every lane of the sixteen-byte newline count is hit
  // as often as it can be, and windows hold the most lines they can.
  std::string text = "30000\nshort\n";
  for (int k = 0; k < 30000; ++k) {
    text += k % 3 == 0 ? "H 0 0 1\n" : k % 3 == 1 ? "C 1 0 0\n" : "O 0 1 0\n";
  }
  const std::string path = write("short.xyz", text);
  const Result one = read_all(path, 1, false);
  ASSERT_EQ(one.error, "");
  EXPECT_THAT(one.text, StartsWith("0 30000 "));
  for (const std::int32_t threads : {3, 8}) {
    expect_same(read_all(path, threads, false), one, std::to_string(threads) + " threads");
  }
}

TEST_F(BlockedSumsRead, TheReaderOnThreadsGivesTheBitsOfOneThread) {
  const std::string path = write("blocks.xyz", random_frames(3, 0.0));
  const auto read = [&](std::int32_t threads, int& most_threads) {
    rotor::FrameOptions options;
    options.all_frames = true;
    options.threads = threads;
    options.chunk_bytes = 64 << 10;  // every frame larger than a window
    std::vector<std::vector<std::uint64_t>> frames(std::size(sizes));
    std::mutex mutex;
    most_threads = 0;
    rotor::read_frames(
        path, options,
        [&](const rotor::FrameView& f, std::FILE*) {
          double com[3];
          double tensor[9];
          double rotc[3];
          rotor::calc_com(f.positions.data(), f.masses.data(), com, f.natoms, 3, f.threads);
          rotor::calc_tensor(f.masses.data(), f.positions.data(), com, tensor, f.natoms, 3,
                             f.threads);
          rotor::rotational_constants(f, rotc, f.threads);
          std::vector<std::uint64_t> b = bits(com, 3);
          for (const auto& more : {bits(tensor, 9), bits(rotc, 3)}) {
            b.insert(b.end(), more.begin(), more.end());
          }
          const std::lock_guard lock(mutex);
          most_threads = std::max(most_threads, static_cast<int>(f.threads));
          frames[static_cast<std::size_t>(f.index)] = b;
        },
        stdout);
    return frames;
  };
  int most = 0;
  const auto one = read(1, most);
  EXPECT_EQ(most, 1);
  for (const std::int32_t threads : {2, 7, 16}) {
    const auto many = read(threads, most);
    EXPECT_EQ(many, one) << threads << " threads";
    // Each frame was read on all threads, and its sums were theirs too
    // (fewer than asked only on a machine with fewer CPUs).
    EXPECT_GE(most, std::min(threads, 2)) << threads << " threads";
  }
}

}  // namespace
