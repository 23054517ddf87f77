// Files read by read_frames on one thread and on several, for the tests
// that several threads give what one thread gives, to the bit.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "rotor/error.h"
#include "rotor/inertia.h"
#include "rotor/read_frames.h"
#include "scratch_dir.h"

namespace test_reader {

// Windows of a few kilobytes, so that small files are split many times and
// lines and frames straddle every kind of boundary.
inline constexpr std::size_t small_chunk = 4096;

// One frame of `natoms` random atoms of mixed elements and isotopes.
inline std::string random_frame(std::mt19937_64& rng, int natoms, bool wrong_count = false,
                                const std::string& title = "frame") {
  static const char* const symbols[] = {"H", "C", "N", "O", "Cl", "13C", "D", "Br1", "S"};
  std::string text = (wrong_count ? "junk" : std::to_string(natoms)) + "\n" + title + "\n";
  std::uniform_real_distribution<double> coordinate(-3.0, 3.0);
  for (int k = 0; k < natoms; ++k) {
    char line[120];
    std::snprintf(line, sizeof line, "%s %.8f %.7f %.9f\n", symbols[rng() % 9], coordinate(rng),
                  coordinate(rng), coordinate(rng));
    text += line;
  }
  return text;
}

struct Result {
  std::string text;                 // what the work wrote, in file order
  std::string error;                // the message thrown, if any
  std::vector<std::uint64_t> bits;  // centre and tensor of each frame
};

// Reads `path` on `threads` threads; the work writes each frame's index,
// atom count and every coordinate, and keeps the bits of its sums.
inline Result read_all(const std::string& path, std::int32_t threads, bool all_frames,
                       std::int32_t natoms = rotor::count_from_file) {
  Result r;
  rotor::FrameOptions options;
  options.threads = threads;
  options.all_frames = all_frames;
  options.natoms = natoms;
  options.chunk_bytes = small_chunk;
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* sink = open_memstream(&buffer, &size);
  std::vector<std::vector<std::uint64_t>> bits_of_frames;
  std::mutex bits_mutex;
  try {
    rotor::read_frames(
        path, options,
        [&](const rotor::FrameView& f, std::FILE* out) {
          std::fprintf(out, "%lld %d", static_cast<long long>(f.index), f.natoms);
          for (std::int32_t k = 0; k < f.natoms; ++k) {
            std::fprintf(out, " %d:%a", f.elements[static_cast<std::size_t>(k)],
                         f.masses[static_cast<std::size_t>(k)]);
            for (std::size_t j = 0; j < 3; ++j) {
              std::fprintf(out, ",%a", f.positions[3 * static_cast<std::size_t>(k) + j]);
            }
          }
          double com[3];
          double tensor[9];
          rotor::calc_com(f.positions.data(), f.masses.data(), com, f.natoms, 3);
          rotor::calc_tensor(f.masses.data(), f.positions.data(), com, tensor, f.natoms, 3);
          std::vector<std::uint64_t> bits;
          for (const double x : com) {
            bits.push_back(std::bit_cast<std::uint64_t>(x));
          }
          for (const double x : tensor) {
            bits.push_back(std::bit_cast<std::uint64_t>(x));
          }
          std::fputc('\n', out);
          const std::lock_guard lock(bits_mutex);
          if (bits_of_frames.size() <= static_cast<std::size_t>(f.index)) {
            bits_of_frames.resize(static_cast<std::size_t>(f.index) + 1);
          }
          bits_of_frames[static_cast<std::size_t>(f.index)] = bits;
        },
        sink);
  } catch (const rotor::Error& e) {
    r.error = e.what();
  }
  std::fclose(sink);
  r.text.assign(buffer, size);
  std::free(buffer);
  for (const auto& b : bits_of_frames) {
    r.bits.insert(r.bits.end(), b.begin(), b.end());
  }
  return r;
}

inline void expect_same(const Result& a, const Result& b, const std::string& what) {
  EXPECT_EQ(a.error, b.error) << what;
  EXPECT_EQ(a.text, b.text) << what;
  // After an error, other threads may have worked on later frames, whose
  // text is dropped; their sums are compared only without one.
  if (a.error.empty()) {
    EXPECT_EQ(a.bits, b.bits) << what;
  }
}

// The fixture of the reading tests, in whichever file: the tests of one
// suite must share one class.
class ParallelRead : public ScratchTest {};

}  // namespace test_reader
