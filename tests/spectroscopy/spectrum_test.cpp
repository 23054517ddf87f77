// The rigid-rotor spectrum against closed forms, sum rules and selection
// rules: levels, line strengths, the partition function.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "rotor/rotor.h"
#include "rotor/spectrum.h"

namespace {

// Water's constants (MHz), from the geometry of examples/water.xyz.
const double water[3] = {798278.561299, 438723.079254, 283122.687177};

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

TEST(Spectrum, EachDipoleComponentItsSelectionRule) {
  // a: dKa even, dKc odd; b: both odd; c: dKa odd, dKc even.
  for (int g = 0; g < 3; ++g) {
    rotor::SpectrumOptions options;
    options.dipole[0] = options.dipole[1] = options.dipole[2] = 0.0;
    options.dipole[g] = 1.0;
    options.jmax = 8;
    const std::vector<rotor::SpectralLine> lines = rotor::rigid_rotor_spectrum(water, options);
    ASSERT_FALSE(lines.empty()) << g;
    for (const rotor::SpectralLine& l : lines) {
      const bool ka_odd = (l.upper.ka - l.lower.ka) % 2 != 0;
      const bool kc_odd = (l.upper.kc - l.lower.kc) % 2 != 0;
      EXPECT_EQ(l.axis, g);
      EXPECT_EQ(ka_odd, g != 0);
      EXPECT_EQ(kc_odd, g != 2);
      EXPECT_LE(std::abs(l.upper.j - l.lower.j), 1);
    }
  }
}

TEST(Spectrum, SymmetricTopListsBothMembersOfADoublet) {
  // An exact prolate top: a-type J+1 <- J at K > 0 comes twice, once for
  // each member of the doublet, at one frequency; the Q lines between the
  // members, at 0 MHz, are not lines. Nothing is weaker than the strongest
  // by more than 10 decades.
  const double prolate[3] = {150000.0, 9000.0, 9000.0};
  rotor::SpectrumOptions options;
  options.jmax = 6;
  options.dipole[1] = options.dipole[2] = 0.0;
  const std::vector<rotor::SpectralLine> lines = rotor::rigid_rotor_spectrum(prolate, options);
  double strongest = -INFINITY;
  for (const rotor::SpectralLine& l : lines) {
    strongest = std::max(strongest, l.lgint);
    EXPECT_GE(l.frequency, 1e-4);
  }
  int doublets = 0;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_GE(lines[i].lgint, strongest - 10);
    const rotor::SpectralLine& x = lines[i];
    const rotor::SpectralLine& y = lines[i + 1];
    if (x.upper.j == 3 && x.lower.j == 2 && x.lower.ka == 1 && y.upper.j == 3 && y.lower.j == 2 &&
        y.lower.ka == 1) {
      EXPECT_EQ(x.frequency, y.frequency);
      EXPECT_NE(x.lower.kc, y.lower.kc);
      ++doublets;
    }
  }
  EXPECT_EQ(doublets, 1);
}

TEST(Spectrum, LinearLinesAreJPlus1WithTheirIntensity) {
  // B = 6 GHz: lines at 2B(J+1), S = J + 1, and the catalog intensity
  // 4.16231e-5 nu S mu^2 (e^-E''/kT - e^-E'/kT) / Q (Pickett et al. 1998).
  const double ocs[3] = {INFINITY, 6000.0, 6000.0};
  rotor::SpectrumOptions options;
  options.dipole[0] = 0.7;
  options.jmax = 10;
  const double q = rotor::partition_function(ocs, 300);
  const std::vector<rotor::SpectralLine> lines = rotor::rigid_rotor_spectrum(ocs, options);
  ASSERT_EQ(lines.size(), 10u);
  const double kt = 300 / 1.438776877;
  for (std::int32_t j = 0; j < 10; ++j) {
    const rotor::SpectralLine& l = lines[static_cast<std::size_t>(j)];
    EXPECT_DOUBLE_EQ(l.frequency, 2 * 6000.0 * (j + 1));
    const double elo = 6000.0 * j * (j + 1) / 29979.2458;
    const double eup = 6000.0 * (j + 1) * (j + 2) / 29979.2458;
    const double intensity =
        4.16231e-5 * l.frequency * (j + 1) * 0.49 * (std::exp(-elo / kt) - std::exp(-eup / kt)) / q;
    EXPECT_NEAR(l.lgint, std::log10(intensity), 1e-12);
    EXPECT_NEAR(l.elo, elo, 1e-12 * (elo + 1));
    EXPECT_EQ(l.gup, 2 * j + 3);
  }
}

// jmax_auto ends the list where no later line comes within 6 decades of
// its strongest: a list taken 30 J further, by number, has no such line past
// the J auto took, and up to it the same lines.
TEST(Spectrum, AutoJmaxEndsWhereTheLinesAreWeak) {
  for (const double temperature : {5.0, 300.0}) {
    rotor::SpectrumOptions options;
    options.temperature = temperature;
    ASSERT_EQ(options.jmax, rotor::jmax_auto) << "auto is the default";
    rotor::SpectrumEnd end;
    const std::vector<rotor::SpectralLine> list = rotor::rigid_rotor_spectrum(water, options, &end);
    EXPECT_FALSE(end.capped);
    options.jmax = end.jmax + 30;
    const std::vector<rotor::SpectralLine> longer = rotor::rigid_rotor_spectrum(water, options);
    double strongest = -INFINITY;
    for (const rotor::SpectralLine& l : longer) {
      strongest = std::max(strongest, l.lgint);
    }
    std::size_t within = 0;
    for (const rotor::SpectralLine& l : longer) {
      if (l.upper.j > end.jmax || l.lower.j > end.jmax) {
        EXPECT_LT(l.lgint, strongest - 6) << temperature << " K, J " << l.upper.j;
      } else {
        ++within;
      }
    }
    EXPECT_EQ(within, list.size()) << temperature << " K";
    options.jmax = end.jmax;
    EXPECT_EQ(rotor::rigid_rotor_spectrum(water, options).size(), list.size());
  }
}

// The J of the list are worked on a J a thread: any number of threads, or a
// lent pool, gives the list of one thread, to the bit.
TEST(Spectrum, TheSameLinesOnAnyNumberOfThreads) {
  rotor::SpectrumOptions options;
  options.jmax = 30;
  const std::vector<rotor::SpectralLine> one = rotor::rigid_rotor_spectrum(water, options);
  rotor::WorkerPool pool(3);
  for (const int threads : {2, 3, 7}) {
    for (rotor::WorkerPool* lent : {static_cast<rotor::WorkerPool*>(nullptr), &pool}) {
      options.threads = threads;
      options.pool = lent;
      options.jmax = rotor::jmax_auto;
      rotor::SpectrumEnd end;
      const std::vector<rotor::SpectralLine> auto_list =
          rotor::rigid_rotor_spectrum(water, options, &end);
      options.jmax = 30;
      const std::vector<rotor::SpectralLine> many = rotor::rigid_rotor_spectrum(water, options);
      ASSERT_EQ(many.size(), one.size()) << threads;
      for (std::size_t k = 0; k < one.size(); ++k) {
        EXPECT_EQ(many[k].frequency, one[k].frequency);
        EXPECT_EQ(many[k].lgint, one[k].lgint);
        EXPECT_EQ(many[k].upper.j, one[k].upper.j);
        EXPECT_EQ(many[k].lower.kc, one[k].lower.kc);
      }
      rotor::SpectrumOptions serial = options;
      serial.threads = 1;
      serial.pool = nullptr;
      serial.jmax = rotor::jmax_auto;
      rotor::SpectrumEnd serial_end;
      EXPECT_EQ(rotor::rigid_rotor_spectrum(water, serial, &serial_end).size(), auto_list.size());
      EXPECT_EQ(serial_end.jmax, end.jmax) << threads << " threads end auto where one does";
    }
  }
}

// A list that stops among strong lines says so: by its edge for a jmax
// given, by `capped` for auto at the limit.
TEST(Spectrum, TheEndTellsWhetherLinesWereStillStrong) {
  rotor::SpectrumOptions options;
  options.jmax = 5;
  rotor::SpectrumEnd end;
  rotor::rigid_rotor_spectrum(water, options, &end);
  EXPECT_EQ(end.jmax, 5);
  EXPECT_GT(end.edge, -3) << "water's J = 5 lines are among its strongest at 300 K";
  options.jmax = 40;
  rotor::rigid_rotor_spectrum(water, options, &end);
  EXPECT_LT(end.edge, -6);
  // A heavy linear rotor, B = 300 MHz: at 300 K its lines peak near
  // J = (kT/B)^(1/2) = 144 and are within 2 decades of that at J = 400.
  const double heavy[3] = {INFINITY, 300.0, 300.0};
  options.jmax = rotor::jmax_auto;
  rotor::rigid_rotor_spectrum(heavy, options, &end);
  EXPECT_TRUE(end.capped);
  // Its lines beyond J = 359 do not fit the catalog's fields: the list ends
  // there, and says how many it left out (41 R lines, 360 <- 359 to 400 <-
  // 399).
  EXPECT_EQ(end.jmax, rotor::catalog_j_max);
  EXPECT_EQ(end.wide_j, 41);
}

TEST(PartitionFunction, TendsToTheClassicalLimit) {
  // Q -> sqrt(pi / (A B C)) (kT/h)^{3/2}; the first correction is of order
  // (A + B + C) / kT, here 1e-3.
  const double abc[3] = {3000.0, 2000.0, 1000.0};
  for (const double t : {300.0}) {
    const double kt = t / 1.438776877 * 29979.2458;  // MHz
    const double classical = std::sqrt(M_PI / (abc[0] * abc[1] * abc[2])) * std::pow(kt, 1.5);
    EXPECT_NEAR(rotor::partition_function(abc, t) / classical, 1.0, 1e-3) << t;
  }
  // The same bits on any number of threads.
  const double one = rotor::partition_function(abc, 300, 1);
  for (const int threads : {2, 7}) {
    EXPECT_EQ(rotor::partition_function(abc, 300, threads), one) << threads;
  }
  // Linear: kT / B.
  const double linear[3] = {INFINITY, 5000.0, 5000.0};
  const double kt = 300 / 1.438776877 * 29979.2458;
  EXPECT_NEAR(rotor::partition_function(linear, 300) / (kt / 5000.0), 1.0, 1e-3);
}

TEST(PartitionFunction, RefusesASumBeyondJ2000) {
  // B + C = 0.4 MHz at 300 K would need J near 30,000, and with A = 1 THz
  // the expansion in A / kT (0.16) is no good either: minutes of work.
  const double needle[3] = {1e6, 0.2, 0.2};
  EXPECT_THROW(rotor::partition_function(needle, 300), rotor::Error);
  EXPECT_GT(rotor::partition_function(needle, 0.01), 1.0);
  // With A = 1 MHz the expansion holds, and a molecule of any size has its
  // Q: sqrt(pi / (A B C)) (kT/h)^{3/2} to the first correction, 1e-7.
  const double huge[3] = {1.0, 0.2, 0.2};
  const double kt = 300 / 1.438776877 * 29979.2458;  // MHz
  EXPECT_NEAR(rotor::partition_function(huge, 300) /
                  (std::sqrt(M_PI / (huge[0] * huge[1] * huge[2])) * std::pow(kt, 1.5)),
              1.0, 1e-6);
}

}  // namespace
