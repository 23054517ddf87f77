// The sums behind the centre of mass and the tensor are taken in blocks of
// 65,536 atoms, so that any number of threads gives the same bits: checked
// against sums written out here, one pass for one block and block by block
// beyond.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "blocks.h"
#include "rotor/frame.h"
#include "rotor/inertia.h"
#include "rotor/molecule.h"

namespace {

using test_blocks::bits;
using test_blocks::sizes;

constexpr std::int64_t block = 65536;

struct Atoms {
  std::vector<double> masses;
  std::vector<double> coords;
};

Atoms random_atoms(std::int32_t n, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> mass(1.0, 200.0);
  std::uniform_real_distribution<double> coordinate(-50.0, 50.0);
  Atoms a;
  for (std::int32_t k = 0; k < n; ++k) {
    a.masses.push_back(mass(rng));
    for (int j = 0; j < 3; ++j) {
      a.coords.push_back(coordinate(rng));
    }
  }
  return a;
}

// The centre and the tensor as their definitions read, summed over each
// block in atom order, the blocks then added in block order.
struct Sums {
  double com[3];
  double tensor[9];
};

Sums reference(const Atoms& a) {
  const auto n = static_cast<std::int64_t>(a.masses.size());
  const auto by_blocks = [n](auto term, double* out, int count) {
    for (std::int64_t b = 0; b * block < n; ++b) {
      std::vector<double> part(static_cast<std::size_t>(count), 0.0);
      for (std::int64_t k = b * block; k < std::min(n, (b + 1) * block); ++k) {
        term(static_cast<std::size_t>(k), part.data());
      }
      for (int i = 0; i < count; ++i) {
        out[i] =
            b == 0 ? part[static_cast<std::size_t>(i)] : out[i] + part[static_cast<std::size_t>(i)];
      }
    }
  };
  Sums s;
  double m[4] = {};
  by_blocks(
      [&](std::size_t k, double* p) {
        p[0] += a.masses[k];
        for (int j = 0; j < 3; ++j) {
          p[j + 1] += a.masses[k] * a.coords[3 * k + static_cast<std::size_t>(j)];
        }
      },
      m, 4);
  for (int j = 0; j < 3; ++j) {
    s.com[j] = m[j + 1] / m[0];
  }
  double t[6] = {};  // xx yy zz xy xz yz
  by_blocks(
      [&](std::size_t k, double* p) {
        const double x = a.coords[3 * k] - s.com[0];
        const double y = a.coords[3 * k + 1] - s.com[1];
        const double z = a.coords[3 * k + 2] - s.com[2];
        const double d2 = x * x + y * y + z * z;
        const double w = a.masses[k];
        p[0] += w * (d2 - x * x);
        p[1] += w * (d2 - y * y);
        p[2] += w * (d2 - z * z);
        p[3] += w * -(x * y);
        p[4] += w * -(x * z);
        p[5] += w * -(y * z);
      },
      t, 6);
  const double full[9] = {t[0], t[3], t[4], t[3], t[1], t[5], t[4], t[5], t[2]};
  std::copy(full, full + 9, s.tensor);
  return s;
}

TEST(BlockedSums, TheSameBitsOnAnyNumberOfThreads) {
  for (const std::int32_t n : sizes) {
    const Atoms a = random_atoms(n, static_cast<std::uint64_t>(n));
    const Sums want = reference(a);
    for (const int threads : {1, 2, 7, 16}) {
      double com[3];
      double tensor[9];
      rotor::calc_com(a.coords.data(), a.masses.data(), com, n, 3, threads);
      rotor::calc_tensor(a.masses.data(), a.coords.data(), com, tensor, n, 3, threads);
      const std::string what =
          std::to_string(n) + " atoms, " + std::to_string(threads) + " threads";
      EXPECT_EQ(bits(com, 3), bits(want.com, 3)) << what;
      EXPECT_EQ(bits(tensor, 9), bits(want.tensor, 9)) << what;
      double one[3];
      double many[3];
      rotor::rotational_constants(rotor::atoms_frame(a.masses.data(), a.coords.data(), n), one, 1);
      rotor::rotational_constants(rotor::atoms_frame(a.masses.data(), a.coords.data(), n), many,
                                  threads);
      EXPECT_EQ(bits(many, 3), bits(one, 3)) << what;
    }
  }
}

TEST(BlockedSums, UpToOneBlockIsTheOnePassSum) {
  // calc_moi sums each element in one pass over the atoms, as the
  // definition reads; for one block the tensor is exactly that.
  for (const std::int32_t n : {1, 3, 1000, 65536}) {
    const Atoms a = random_atoms(n, 11);
    double com[3];
    double tensor[9];
    rotor::calc_com(a.coords.data(), a.masses.data(), com, n, 3, 16);
    rotor::calc_tensor(a.masses.data(), a.coords.data(), com, tensor, n, 3, 16);
    double mass = 0.0;
    double sx = 0.0;
    for (std::int32_t k = 0; k < n; ++k) {
      mass += a.masses[static_cast<std::size_t>(k)];
      sx += a.masses[static_cast<std::size_t>(k)] * a.coords[3 * static_cast<std::size_t>(k)];
    }
    EXPECT_EQ(std::bit_cast<std::uint64_t>(com[0]), std::bit_cast<std::uint64_t>(sx / mass)) << n;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(tensor[3 * i + j]),
                  std::bit_cast<std::uint64_t>(
                      rotor::calc_moi(i, j, a.masses.data(), a.coords.data(), com, n, 3)))
            << n << " atoms, element " << i << j;
      }
    }
  }
}

}  // namespace
