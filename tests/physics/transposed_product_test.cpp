#include "rotor/physics/transposed_product.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "rotor/physics/lapack.h"

namespace {

// The products must be the reference BLAS's to the bit: the line strengths,
// and so every catalog line, are made of them. Shapes on both sides of the
// panels of four, and values of many magnitudes and both signs, where a
// reordered or fused sum would show in the last bits.
TEST(TransposedProduct, HasTheBitsOfDgemm) {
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
    const char t = 'T';
    const char none = 'N';
    const double one = 1.0;
    const double zero = 0.0;
    const int lda = std::max(1, shape.k);
    dgemm_(&t, &none, &shape.m, &shape.m2, &shape.k, &one, a.data(), &lda, b.data(), &lda, &zero,
           want.data(), &shape.m, 1, 1);
    rotor::detail::transposed_product(rotor::detail::PackedColumns(a.data(), shape.k, shape.m),
                                      b.data(), shape.m2, got.data());
    EXPECT_EQ(std::memcmp(want.data(), got.data(), want.size() * sizeof(double)), 0)
        << shape.k << " x " << shape.m << " by " << shape.m2;
  }
}

}  // namespace
