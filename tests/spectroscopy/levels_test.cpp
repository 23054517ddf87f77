// The levels of the rigid and the symmetric rotor against closed forms.
#include "rotor/levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "water_constants.h"

namespace {

using test_spectra::water;

double level_energy(const double* abc, std::int32_t j, std::int32_t ka, std::int32_t kc) {
  const rotor::LevelsOfJ levels = rotor::rotor_levels(abc, j, false);
  for (std::int32_t i = 0; i < 2 * j + 1; ++i) {
    const rotor::RotorLevel l = rotor::level_label(j, i);
    if (l.ka == ka && l.kc == kc) {
      return levels.energy[static_cast<std::size_t>(i)];
    }
  }
  ADD_FAILURE() << "no level " << j << "_" << ka << kc;
  return NAN;
}

TEST(RotorLevels, ClosedFormsUpToJ3) {
  // Townes and Schawlow, Microwave Spectroscopy (1955), ch. 4; within
  // 1e-12 relative, the rounding of a few operations on 1e6 MHz.
  const double a = water[0], b = water[1], c = water[2];
  const double r2 = std::sqrt((b - c) * (b - c) + (a - c) * (a - b));
  const double r303 = std::sqrt(4 * (b - c) * (b - c) + (a - b) * (a - c));
  const double r312 = std::sqrt(4 * (a - b) * (a - b) + (a - c) * (b - c));
  const double r313 = std::sqrt(4 * (a - c) * (a - c) - (a - b) * (b - c));
  const struct {
    std::int32_t j, ka, kc;
    double energy;
  } cases[] = {
      {0, 0, 0, 0.0},
      {1, 0, 1, b + c},
      {1, 1, 1, a + c},
      {1, 1, 0, a + b},
      {2, 0, 2, 2 * (a + b + c) - 2 * r2},
      {2, 1, 2, a + b + 4 * c},
      {2, 1, 1, a + 4 * b + c},
      {2, 2, 1, 4 * a + b + c},
      {2, 2, 0, 2 * (a + b + c) + 2 * r2},
      {3, 0, 3, 2 * a + 5 * b + 5 * c - 2 * r303},
      {3, 2, 1, 2 * a + 5 * b + 5 * c + 2 * r303},
      {3, 1, 2, 5 * a + 5 * b + 2 * c - 2 * r312},
      {3, 3, 0, 5 * a + 5 * b + 2 * c + 2 * r312},
      {3, 1, 3, 5 * a + 2 * b + 5 * c - 2 * r313},
      {3, 3, 1, 5 * a + 2 * b + 5 * c + 2 * r313},
      {3, 2, 2, 4 * (a + b + c)},
  };
  for (const auto& level : cases) {
    EXPECT_NEAR(level_energy(water, level.j, level.ka, level.kc), level.energy, 1e-12 * 1e7)
        << level.j << "_" << level.ka << level.kc;
  }
}

TEST(RotorLevels, DegenerateKDoubletsKeepTheirLabels) {
  // Exact symmetric tops: both members of every K doublet are degenerate to
  // the last bit, and each must still carry its own label, whose energy is
  // B J(J+1) + (A - B) Ka^2 (prolate) or B J(J+1) + (C - B) Kc^2 (oblate).
  const double prolate[3] = {150000.0, 9000.0, 9000.0};
  const double oblate[3] = {10000.0, 10000.0, 5000.0};
  for (std::int32_t j = 0; j <= 12; ++j) {
    for (std::int32_t i = 0; i < 2 * j + 1; ++i) {
      const rotor::RotorLevel l = rotor::level_label(j, i);
      const double jj = j * (j + 1.0);
      EXPECT_NEAR(rotor::rotor_levels(prolate, j, false).energy[static_cast<std::size_t>(i)],
                  prolate[1] * jj + (prolate[0] - prolate[1]) * l.ka * l.ka, 1e-6)
          << "prolate " << j << "_" << l.ka << l.kc;
      EXPECT_NEAR(rotor::rotor_levels(oblate, j, false).energy[static_cast<std::size_t>(i)],
                  oblate[1] * jj + (oblate[2] - oblate[1]) * l.kc * l.kc, 1e-6)
          << "oblate " << j << "_" << l.ka << l.kc;
    }
  }
}

}  // namespace
