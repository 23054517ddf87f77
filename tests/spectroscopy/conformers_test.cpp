// The table of a conformer ensemble: duplicates by the rule, populations,
// the energy window and the match against measured constants.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "rotor/rotor.h"
#include "scratch_dir.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

// CODATA 2018, as the request for the table states them; the reference
// values below are computed from these, not from the library's.
constexpr double kj_per_hartree = 2625.4996394799;
constexpr double r_j_per_mol_k = 8.314462618;

rotor::ConformerFrame record(std::int64_t index, std::optional<double> energy,
                             std::array<double, 3> constants) {
  rotor::ConformerFrame f;
  f.index = index;
  f.energy = energy;
  f.constants = constants;
  return f;
}

TEST(Conformers, PopulationsAreBoltzmannOverTheUniqueConformers) {
  // Three distinct conformers, the lowest found three times: its copies
  // add nothing to its weight.
  const double e[] = {-100.0, -100.001, -99.9985, -100.001, -100.001};
  const std::array<double, 3> shapes[] = {
      {3.0, 1.0, 0.9}, {2.0, 1.5, 1.0}, {4.0, 0.8, 0.7}, {2.0, 1.5, 1.0}, {2.0, 1.5, 1.0}};
  std::vector<rotor::ConformerFrame> frames;
  for (int i = 0; i < 5; ++i) {
    frames.push_back(record(i, e[i], shapes[i]));
  }
  rotor::ConformerSettings settings;
  settings.temperature = 150.0;
  const std::vector<rotor::Conformer> rows = rotor::conformer_table(frames, settings);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].frame, 2);
  EXPECT_EQ(rows[0].duplicates, 2);
  EXPECT_EQ(rows[1].frame, 1);
  EXPECT_EQ(rows[2].frame, 3);
  // By hand: dE in kJ/mol from the lowest, p ~ exp(-dE / RT); 1e-9 relative.
  const double de[] = {0.0, 0.001 * kj_per_hartree, 0.0025 * kj_per_hartree};
  const double rt = r_j_per_mol_k * 150.0 / 1000.0;
  const double sum = std::exp(-de[0] / rt) + std::exp(-de[1] / rt) + std::exp(-de[2] / rt);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(*rows[i].delta_energy, de[i], 1e-9 * std::max(de[i], 1.0)) << i;
    const double p = 100.0 * std::exp(-de[i] / rt) / sum;
    EXPECT_NEAR(*rows[i].population, p, 1e-9 * p) << i;
  }

  // The window leaves out the third before the populations are made.
  settings.energy_window = 5.0;
  const std::vector<rotor::Conformer> within = rotor::conformer_table(frames, settings);
  ASSERT_EQ(within.size(), 2u);
  const double p0 = 100.0 / (1.0 + std::exp(-de[1] / rt));
  EXPECT_NEAR(*within[0].population, p0, 1e-9 * p0);
}

TEST(Conformers, TheChainThatIsNotTransitiveFollowsTheEnergyOrder) {
  // A ~ B and B ~ C within 1e-3, but not A ~ C: A 10, B 10.009, C 10.018.
  const std::array<double, 3> a{10.0, 5.0, 3.0};
  const std::array<double, 3> b{10.009, 5.0, 3.0};
  const std::array<double, 3> c{10.018, 5.0, 3.0};
  const double lo = -50.0;
  const double step = 0.00001;  // 0.026 kJ/mol: within --same-energy
  const struct {
    const char* name;
    std::vector<rotor::ConformerFrame> frames;
    std::vector<std::int64_t> kept;  // frame numbers, from 1
    std::vector<std::int64_t> dups;
  } cases[] = {
      // A lowest: B joins A, C matches no kept conformer and is kept.
      {"A B C",
       {record(0, lo, a), record(1, lo + step, b), record(2, lo + 2 * step, c)},
       {1, 3},
       {1, 0}},
      // The energies, not the file, give the order.
      {"C B A in the file",
       {record(0, lo + 2 * step, c), record(1, lo + step, b), record(2, lo, a)},
       {3, 1},
       {1, 0}},
      // B lowest: A and C both join it.
      {"B lowest", {record(0, lo + step, a), record(1, lo, b), record(2, lo + step, c)}, {2}, {2}},
      // Equal energies: file order, so B, first in the file, takes both.
      {"ties", {record(0, lo, b), record(1, lo, a), record(2, lo, c)}, {1}, {2}},
      // Without energies, file order too: A first keeps C apart.
      {"no energies",
       {record(0, std::nullopt, a), record(1, std::nullopt, b), record(2, std::nullopt, c)},
       {1, 3},
       {1, 0}},
  };
  for (const auto& k : cases) {
    const std::vector<rotor::Conformer> rows = rotor::conformer_table(k.frames, {});
    std::vector<std::int64_t> kept;
    std::vector<std::int64_t> dups;
    for (const rotor::Conformer& row : rows) {
      kept.push_back(row.frame);
      dups.push_back(row.duplicates);
    }
    EXPECT_EQ(kept, k.kept) << k.name;
    EXPECT_EQ(dups, k.dups) << k.name;
  }
}

TEST(Conformers, SameConstantsButEnergiesApartAreTwoConformers) {
  const std::array<double, 3> x{3.0, 2.0, 1.0};
  // 0.2 kJ/mol is 7.6e-5 hartree.
  const std::vector<rotor::ConformerFrame> frames = {record(0, -1.0, x), record(1, -1.0 + 7e-5, x),
                                                     record(2, -1.0 + 8e-5, x)};
  const std::vector<rotor::Conformer> rows = rotor::conformer_table(frames, {});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].duplicates, 1);
  EXPECT_EQ(rows[1].frame, 3) << "0.21 kJ/mol above the first";
}

// Water in the yz plane: a along y (the H...H line), b along z (the C2
// axis), c along x. A dipole along the C2 axis is all mu_b.
std::vector<double> water_positions() {
  return {0, 0, 0.118941, 0, 0.755981, -0.475764, 0, -0.755981, -0.475764};
}

// The positions rotated by `angle` about the axis (1, 2, 3)/|.| and moved.
std::vector<double> moved(const std::vector<double>& p, double angle, double shift) {
  const double n = std::sqrt(14.0);
  const double u[3] = {1 / n, 2 / n, 3 / n};
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // Rodrigues' rotation matrix.
  double r[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i][j] = (i == j ? c : 0.0) + (1 - c) * u[i] * u[j];
    }
  }
  r[0][1] -= s * u[2];
  r[0][2] += s * u[1];
  r[1][0] += s * u[2];
  r[1][2] -= s * u[0];
  r[2][0] -= s * u[1];
  r[2][1] += s * u[0];
  std::vector<double> out(p.size());
  for (std::size_t k = 0; k < p.size(); k += 3) {
    for (int i = 0; i < 3; ++i) {
      out[k + i] = r[i][0] * p[k] + r[i][1] * p[k + 1] + r[i][2] * p[k + 2] + shift;
    }
  }
  return out;
}

TEST(Conformers, RotatedAndMovedCopiesAreDuplicatesWithTheSameDipoleOnTheAxes) {
  const double masses[] = {15.9949146, 1.00782503, 1.00782503};
  std::vector<double> bent = water_positions();
  bent[4] = 0.8;  // one O-H longer: another conformer
  const std::vector<std::vector<double>> geometries = {water_positions(),
                                                       moved(water_positions(), 0.7, 3.0), bent,
                                                       moved(water_positions(), 2.1, -5.5)};
  // Each frame's dipole is the one along z, rotated with it.
  std::vector<rotor::ConformerFrame> frames;
  for (std::size_t i = 0; i < geometries.size(); ++i) {
    rotor::Frame f = rotor::atoms_frame(masses, geometries[i].data(), 3);
    const std::vector<double> along_z = {0, 0, 0, 0, 0, 1.85};
    const std::vector<double> d = i % 2 == 1 ? moved(along_z, i == 1 ? 0.7 : 2.1, 0.0) : along_z;
    f.dipole = std::array<double, 3>{d[3] - d[0], d[4] - d[1], d[5] - d[2]};
    f.energy = -76.0 + 1e-6 * static_cast<double>(i);
    frames.push_back(rotor::conformer_frame(f, static_cast<std::int64_t>(i)));
  }
  const std::vector<rotor::Conformer> rows = rotor::conformer_table(frames, {});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].frame, 1);
  EXPECT_EQ(rows[0].duplicates, 2);
  EXPECT_EQ(rows[1].frame, 3);
  // By symmetry: all of it along b, within the rounding of the axes (1e-9 D).
  ASSERT_TRUE(rows[0].dipole.has_value());
  EXPECT_NEAR((*rows[0].dipole)[0], 0.0, 1e-9);
  EXPECT_NEAR((*rows[0].dipole)[1], 1.85, 1e-9);
  EXPECT_NEAR((*rows[0].dipole)[2], 0.0, 1e-9);
  // The rotated copy gives the same projections, by the same rule.
  EXPECT_NEAR((*frames[1].dipole)[1], 1.85, 1e-9);
}

// Brute force over s for the least RMS of s r - 1: an independent check of
// the closed form s = sum r / sum r^2.
double best_scaled_pct(const std::array<double, 3>& r) {
  const auto squares = [&](double s) {
    double sum = 0;
    for (const double x : r) {
      sum += (s * x - 1) * (s * x - 1);
    }
    return sum;
  };
  double lo = 0.5;
  double hi = 1.5;
  for (int k = 0; k < 200; ++k) {  // a ternary search, to 1e-35 of the start
    const double m1 = lo + (hi - lo) / 3;
    const double m2 = hi - (hi - lo) / 3;
    if (squares(m1) < squares(m2)) {
      hi = m2;
    } else {
      lo = m1;
    }
  }
  return 100.0 * std::sqrt(squares((lo + hi) / 2) / 3.0);
}

TEST(Conformers, MatchingRanksByRmsAndScalesOutACommonBias) {
  const std::array<double, 3> measured{3000.0, 1200.0, 900.0};  // MHz
  // Conformer 1: the measured ones 1 % too high, all three. Conformer 2:
  // off by +0.4, -0.3, +0.2 %. Conformer 3: far off.
  const std::array<double, 3> biased{3.03, 1.212, 0.909};  // GHz
  const std::array<double, 3> mixed{3.012, 1.1964, 0.9018};
  const std::array<double, 3> far{4.0, 1.0, 0.8};
  rotor::ConformerSettings settings;
  settings.match = measured;
  const std::vector<rotor::Conformer> rows = rotor::conformer_table(
      {record(0, -1.0, biased), record(1, -1.0005, mixed), record(2, -0.999, far)}, settings);
  ASSERT_EQ(rows.size(), 3u);
  // Sorted by rms_pct: mixed, biased, far.
  EXPECT_EQ(rows[0].frame, 2);
  EXPECT_EQ(rows[1].frame, 1);
  EXPECT_EQ(rows[2].frame, 3);
  // rms by hand, 1e-9 per cent.
  EXPECT_NEAR(*rows[1].rms_pct, 1.0, 1e-9);
  EXPECT_NEAR(*rows[1].scaled_pct, 0.0, 1e-9) << "a common bias scales out exactly";
  EXPECT_NEAR(*rows[0].rms_pct, std::sqrt((0.16 + 0.09 + 0.04) / 3), 1e-9);
  const std::array<double, 3> r{1.004, 0.997, 1.002};
  EXPECT_NEAR(*rows[0].scaled_pct, best_scaled_pct(r), 1e-9);
  EXPECT_LT(*rows[0].scaled_pct, *rows[0].rms_pct);
}

TEST(Conformers, EnergiesOfSomeFramesOnlyAreAnErrorNamingTheFirstWithout) {
  const std::array<double, 3> x{3.0, 2.0, 1.0};
  // Given out of file order, as threads give them.
  const std::vector<rotor::ConformerFrame> mixed = {record(4, std::nullopt, x), record(0, -1.0, x),
                                                    record(2, std::nullopt, x)};
  EXPECT_THAT([&] { rotor::conformer_table(mixed, {}); },
              ThrowsMessage<rotor::Error>(
                  StrEq("frame 3 has no energy in its title, while other frames have one")));
  rotor::ConformerSettings window;
  window.energy_window = 3.0;
  EXPECT_THAT([&] { rotor::conformer_table({record(0, std::nullopt, x)}, window); },
              ThrowsMessage<rotor::Error>(HasSubstr("frame 1 has no energy")));
  // Without a window none is needed: the rows have no dE.
  const std::vector<rotor::Conformer> rows =
      rotor::conformer_table({record(0, std::nullopt, x)}, {});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_FALSE(rows[0].delta_energy.has_value());
  EXPECT_FALSE(rows[0].population.has_value());
}

// The rule as it reads, over all pairs: frames in ascending energy, file
// order on ties, each joining the first kept conformer it matches. The
// table's cells of nearby constants must find the same.
std::vector<std::pair<std::int64_t, std::int64_t>> all_pairs_rule(
    std::vector<rotor::ConformerFrame> frames, double rel, double kj) {
  std::stable_sort(frames.begin(), frames.end(),
                   [](const auto& x, const auto& y) { return *x.energy < *y.energy; });
  std::vector<std::pair<std::int64_t, std::int64_t>> kept;  // frame from 1, duplicates
  std::vector<rotor::ConformerFrame> kept_frames;
  for (const rotor::ConformerFrame& f : frames) {
    std::size_t k = 0;
    for (; k < kept_frames.size(); ++k) {
      bool same = std::fabs(*f.energy - *kept_frames[k].energy) * kj_per_hartree <= kj;
      for (int g = 0; g < 3; ++g) {
        const double x1 = f.constants[g];
        const double x2 = kept_frames[k].constants[g];
        same = same && std::fabs(x1 - x2) <= rel * std::max(x1, x2);
      }
      if (same) {
        break;
      }
    }
    if (k < kept_frames.size()) {
      ++kept[k].second;
    } else {
      kept.emplace_back(f.index + 1, 0);
      kept_frames.push_back(f);
    }
  }
  return kept;
}

TEST(Conformers, TheCellsFindWhatAllPairsFind) {
  std::mt19937_64 rng(11);
  // Constants on a coarse grid of steps near the tolerance, so that chains
  // and near misses are common; energies on a grid too, with ties.
  std::uniform_int_distribution<int> step(0, 40);
  std::uniform_int_distribution<int> level(0, 30);
  // A tolerance of 0 takes equal constants only.
  for (const double rel : {1e-3, 5e-3, 0.0}) {
    std::vector<rotor::ConformerFrame> frames;
    for (int i = 0; i < 3000; ++i) {
      const double a = 2.0 * (1.0 + 0.0007 * step(rng));
      const double b = 1.0 * (1.0 + 0.0009 * (step(rng) % 5));
      const double c = 0.8 * (1.0 + 0.0011 * (step(rng) % 3));
      frames.push_back(record(i, -300.0 + 2e-5 * level(rng), {a, b, c}));
    }
    rotor::ConformerSettings settings;
    settings.same_constants = rel;
    std::vector<std::pair<std::int64_t, std::int64_t>> table;
    for (const rotor::Conformer& row : rotor::conformer_table(frames, settings)) {
      table.emplace_back(row.frame, row.duplicates);
    }
    const auto expected = all_pairs_rule(frames, rel, 0.2);
    EXPECT_GT(expected.size(), 20u) << "the case has many conformers";
    EXPECT_EQ(table, expected) << rel;
  }
}

class ConformerFile : public ScratchTest {};

// 100,000 frames of 100 conformers, each found 1,000 times with noise far
// inside the tolerances: read on several threads, the table has each once.
TEST_F(ConformerFile, AHundredThousandFrames) {
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> noise(-1e-6, 1e-6);
  std::string text;
  text.reserve(std::size_t{20} << 20);
  char line[200];
  for (int f = 0; f < 100000; ++f) {
    const int conformer = static_cast<int>(rng() % 100);
    // Bond lengths 2 % apart from conformer to conformer.
    const double y = 0.75 * (1.0 + 0.02 * conformer);
    std::snprintf(line, sizeof line, "3\n%.10f\n", -76.0 + 1e-3 * conformer + noise(rng) * 10);
    text += line;
    std::snprintf(line, sizeof line, "O %.9f %.9f %.9f\nH %.9f %.9f %.9f\nH %.9f %.9f %.9f\n",
                  noise(rng), noise(rng), 0.118941 + noise(rng), noise(rng), y + noise(rng),
                  -0.475764 + noise(rng), noise(rng), -0.755981 + noise(rng),
                  -0.475764 + noise(rng));
    text += line;
  }
  const std::string path = write("many.xyz", text);
  rotor::FrameOptions options;
  options.threads = 4;
  const std::vector<rotor::Conformer> rows = rotor::read_conformers(path, options, {});
  ASSERT_EQ(rows.size(), 100u);
  std::int64_t frames = 0;
  for (const rotor::Conformer& row : rows) {
    frames += 1 + row.duplicates;
  }
  EXPECT_EQ(frames, 100000);
  EXPECT_EQ(rows[0].delta_energy, 0.0);
}

}  // namespace
