// Line strengths against their sum rule and the symmetric top's closed
// forms.
#include "rotor/line_strength.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rotor/levels.h"
#include "rotor/spectroscopy/strength_blocks.h"

namespace {

// S_g between levels i of J and i2 of J2, either order of J.
double strength(const double* abc, int g, std::int32_t j, std::int32_t i, std::int32_t j2,
                std::int32_t i2) {
  if (j2 < j) {
    return strength(abc, g, j2, i2, j, i);
  }
  const rotor::LevelsOfJ low = rotor::rotor_levels(abc, j, true);
  const rotor::LevelsOfJ high = rotor::rotor_levels(abc, j2, true);
  return rotor::line_strengths(
      low, high)[static_cast<std::size_t>(g)][static_cast<std::size_t>(i + i2 * (2 * j + 1))];
}

TEST(LineStrengths, EveryLevelSumsTo2JPlus1) {
  // Summed over all partners (J-1, J, J+1) and for each axis, S = 2J + 1
  // (the sum rule of the direction cosines), within 1e-10 relative.
  const double abc[3] = {9000.0, 4100.0, 2900.0};
  for (std::int32_t j = 0; j <= 8; ++j) {
    const rotor::LevelsOfJ levels[3] = {rotor::rotor_levels(abc, std::max(j - 1, 0), true),
                                        rotor::rotor_levels(abc, j, true),
                                        rotor::rotor_levels(abc, j + 1, true)};
    const auto below = rotor::line_strengths(levels[0], levels[1]);
    const auto same = rotor::line_strengths(levels[1], levels[1]);
    const auto above = rotor::line_strengths(levels[1], levels[2]);
    const int n0 = 2 * std::max(j - 1, 0) + 1, n = 2 * j + 1, n2 = 2 * j + 3;
    for (int g = 0; g < 3; ++g) {
      for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int k = 0; j > 0 && k < n0; ++k) {
          sum += below[static_cast<std::size_t>(g)][static_cast<std::size_t>(k + i * n0)];
        }
        for (int k = 0; k < n; ++k) {
          sum += same[static_cast<std::size_t>(g)][static_cast<std::size_t>(i + k * n)];
        }
        for (int k = 0; k < n2; ++k) {
          sum += above[static_cast<std::size_t>(g)][static_cast<std::size_t>(i + k * n)];
        }
        EXPECT_NEAR(sum, 2 * j + 1, 1e-10 * (2 * j + 1))
            << "J " << j << " level " << i << " g " << g;
      }
    }
  }
}

TEST(LineStrengths, AnyOrthonormalVectorsOfJ) {
  // Vectors that mix even and odd K (two levels of J = 4 turned into each
  // other by 0.3 rad) take the general product: the strengths of the levels
  // left alone stay, and the two mixed ones share the same total with each
  // upper level (S summed over an orthonormal basis of the pair is a
  // trace). Within 1e-12 relative.
  const double abc[3] = {9000.0, 4100.0, 2900.0};
  const rotor::LevelsOfJ lower = rotor::rotor_levels(abc, 4, true);
  const rotor::LevelsOfJ upper = rotor::rotor_levels(abc, 5, true);
  rotor::LevelsOfJ mixed = lower;
  const int n = 9, n2 = 11;
  const double c = std::cos(0.3), s = std::sin(0.3);
  for (int k = 0; k < n; ++k) {
    const double v0 = lower.vectors[static_cast<std::size_t>(k)];
    const double v1 = lower.vectors[static_cast<std::size_t>(k + n)];
    mixed.vectors[static_cast<std::size_t>(k)] = c * v0 - s * v1;
    mixed.vectors[static_cast<std::size_t>(k + n)] = s * v0 + c * v1;
  }
  const auto plain = rotor::line_strengths(lower, upper);
  const auto turned = rotor::line_strengths(mixed, upper);
  for (std::size_t g = 0; g < 3; ++g) {
    for (int u = 0; u < n2; ++u) {
      const auto at = [&](int i) { return static_cast<std::size_t>(i + u * n); };
      const double pair = plain[g][at(0)] + plain[g][at(1)];
      EXPECT_NEAR(turned[g][at(0)] + turned[g][at(1)], pair, 1e-12 * (1 + pair));
      for (int i = 2; i < n; ++i) {
        EXPECT_NEAR(turned[g][at(i)], plain[g][at(i)], 1e-12 * (1 + plain[g][at(i)]));
      }
    }
  }
}

TEST(LineStrengths, SymmetricTopClosedForms) {
  // Prolate, dipole along a: J+1 <- J at K has S = ((J+1)^2 - K^2)/(J+1);
  // the Q line within a K doublet tends to K^2 (2J+1)/(J(J+1)) (Gordy and
  // Cook, Microwave Molecular Spectra, 1984, ch. 7). The doublet is split
  // by an asymmetry of 1e-6, so its Q line is that limit within 1e-6.
  const double prolate[3] = {150000.0, 9000.0, 9000.0};
  const double near[3] = {150000.0, 9000.009, 9000.0};
  for (std::int32_t j = 1; j <= 6; ++j) {
    for (std::int32_t k = 1; k <= j; ++k) {
      // Levels J_{K, J-K+1} (tau = 2K - J - 1) and J_{K, J-K} (2K - J).
      const std::int32_t lower = 2 * k - 1, upper = 2 * k;
      const double s = strength(prolate, 0, j, lower, j + 1, 2 * k - 1 + 0) +
                       strength(prolate, 0, j, lower, j + 1, 2 * k);
      EXPECT_NEAR(s, ((j + 1.0) * (j + 1) - k * k) / (j + 1), 1e-9) << j << " " << k;
      EXPECT_NEAR(strength(near, 0, j, lower, j, upper), k * k * (2 * j + 1.0) / (j * (j + 1.0)),
                  1e-6)
          << j << " " << k;
    }
  }
}

}  // namespace

// A block of upper levels at a time, with only the pairs a line joins (each
// pair on the axis the asymmetric top's selection rules give it: a for
// ΔKa even and ΔKc odd, b for both odd, c for ΔKa odd and ΔKc even, and in
// J only the lower level of lower index), the strengths are those of the
// whole product to the bit; and so they are with the levels' dense vectors
// let go once split, as the list lets them go.
TEST(LineStrengths, ABlockOfTheLinesOnlyHasTheBitsOfTheWhole) {
  const double abc[3] = {9876.5, 4321.0, 2345.6};
  const bool all[3] = {true, true, true};
  for (const std::int32_t j : {3, 12}) {
    const rotor::LevelsOfJ low = rotor::rotor_levels(abc, j, true);
    rotor::LevelsOfJ low_split = low;
    const rotor::detail::LowerVectors lower(low_split);
    ASSERT_TRUE(lower.split());
    low_split.vectors.clear();
    for (const std::int32_t j2 : {j, j + 1}) {
      const rotor::LevelsOfJ high = rotor::rotor_levels(abc, j2, true);
      const std::vector<std::vector<double>> whole = rotor::line_strengths(low, high);
      rotor::LevelsOfJ high_split = high;
      const rotor::detail::LowerVectors upper(high_split);
      ASSERT_TRUE(upper.split());
      high_split.vectors.clear();
      const int n = 2 * j + 1;
      const int n2 = 2 * j2 + 1;
      for (int first = 0; first < n2; first += 5) {
        const int count = std::min(5, n2 - first);
        rotor::detail::NeededPairs needed;
        needed.one_axis = true;
        if (j2 == j) {
          needed.below = first + count - 1;
        }
        std::vector<double> s[3];
        rotor::detail::strength_block(lower, upper, first, count, all, s, {}, needed);
        std::size_t compared = 0;
        for (int c = 0; c < count; ++c) {
          const rotor::RotorLevel y = rotor::level_label(j2, first + c);
          for (int i = 0; i < (j2 == j ? first + c : n); ++i) {
            const rotor::RotorLevel x = rotor::level_label(j, i);
            const bool ka_odd = (x.ka - y.ka) % 2 != 0;
            const bool kc_odd = (x.kc - y.kc) % 2 != 0;
            const int g = !ka_odd ? (kc_odd ? 0 : -1) : (kc_odd ? 1 : 2);
            if (g < 0) {
              continue;
            }
            const std::size_t at = static_cast<std::size_t>(i + c * n);
            ASSERT_EQ(
                s[g][at],
                whole[static_cast<std::size_t>(g)][static_cast<std::size_t>(i + (first + c) * n)])
                << "J " << j << " level " << i << ", J " << j2 << " level " << first + c;
            ++compared;
          }
        }
        EXPECT_GT(compared, 0u);
      }
    }
  }
}
