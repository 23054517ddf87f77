#include "rotor/physics/transposed_product.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The products must be the reference BLAS's dgemm to the bit: the line
// strengths, and so every catalog line, are made of them. That dgemm sums
// each element in order from 0, each product rounded before it is added;
// the sum is written out here so, the product forced to memory, since the
// BLAS a build links may be another (OpenBLAS fuses and reorders). Shapes
// on both sides of the panels of four, and values of many magnitudes and
// both signs, where a reordered or fused sum would show in the last bits.
TEST(TransposedProduct, HasTheBitsOfTheReferenceDgemm) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-30, 30);
  const auto value = [&] { return std::ldexp(mantissa(random), exponent(random)); };
  const struct {
    int k, m, m2;
  } shapes[] = {{1, 1, 1}, {7, 5, 3}, {64, 33, 17}, {201, 100, 32}, {0, 4, 4}, {13, 4, 8}};
  for (const auto& shape : shapes) {
    std::vector<double> a(static_cast<std::size_t>(shape.k * shape.m));
    std::vector<double> b(static_cast<std::size_t>(shape.k * shape.m2));
    for (double& x : a) {
      x = value();
    }
    for (double& x : b) {
      x = value();
    }
    std::vector<double> want(static_cast<std::size_t>(shape.m * shape.m2), -1.0);
    std::vector<double> got(want.size(), -2.0);
    for (int j = 0; j < shape.m2; ++j) {
      for (int i = 0; i < shape.m; ++i) {
        double sum = 0.0;
        for (int l = 0; l < shape.k; ++l) {
          volatile const double product = a[static_cast<std::size_t>(l + i * shape.k)] *
                                          b[static_cast<std::size_t>(l + j * shape.k)];
          sum = sum + product;
        }
        want[static_cast<std::size_t>(i + j * shape.m)] = sum;
      }
    }
    rotor::detail::transposed_product(rotor::detail::PackedColumns(a.data(), shape.k, shape.m),
                                      b.data(), shape.m2, got.data());
    EXPECT_EQ(std::memcmp(want.data(), got.data(), want.size() * sizeof(double)), 0)
        << shape.k << " x " << shape.m << " by " << shape.m2;
  }
}

}  // namespace
