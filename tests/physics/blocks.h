// Molecules of several blocks of the sums (sum_block_atoms atoms), for the
// tests that any number of threads gives the bits of one.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace test_blocks {

// Up to one block, just over one, and many.
inline constexpr std::int32_t sizes[] = {65535, 65536, 65537, 10 * 65536 + 3};

inline std::vector<std::uint64_t> bits(const double* values, int count) {
  std::vector<std::uint64_t> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(std::bit_cast<std::uint64_t>(values[i]));
  }
  return out;
}

// A frame of each of `sizes`, atoms at random within 20 angstrom of
// (x0, 0, 0), of symbols of several masses.
inline std::string random_frames(std::uint64_t seed, double x0) {
  std::string text;
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> coordinate(-20.0, 20.0);
  static const char* const symbols[] = {"H", "C", "O", "13C", "Cl"};
  for (const std::int32_t n : sizes) {
    text += std::to_string(n) + "\nblock test\n";
    for (std::int32_t k = 0; k < n; ++k) {
      char line[96];
      const char* symbol = symbols[rng() % 5];
      const double x = coordinate(rng) + x0;
      const double y = coordinate(rng);
      const double z = coordinate(rng);
      std::snprintf(line, sizeof line, "%s %.6f %.6f %.6f\n", symbol, x, y, z);
      text += line;
    }
  }
  return text;
}

// The fixture of the tests that read such frames, in whichever file: the
// tests of one suite must share one class.
class BlockedSumsRead : public ScratchTest {};

}  // namespace test_blocks
