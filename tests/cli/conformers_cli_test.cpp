// --conformers end to end: the table's layout, the duplicates and
// populations of an xtb/CREST ensemble, matching, threads, and the errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "run_rotconst.h"
#include "scratch_dir.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

const std::string fixtures = FIXTURES;
// Five frames of water as xtb and CREST title them: frame 3 is frame 1
// rotated and moved, 0.026 kJ/mol above it; frame 2 is frame 5 rotated and
// moved, found first in the file but 0.026 kJ/mol above it.
const std::string ensemble = fixtures + "/conformers_xtb.xyz";
const std::string header =
    "  frame     dE_kJmol     pop_pct               A               B               C      kappa "
    "     mu_a      mu_b      mu_c   dups";

// CODATA 2018, as the table's definition gives them.
constexpr double kj_per_hartree = 2625.4996394799;
constexpr double gas_constant = 8.314462618;

std::vector<std::string> fields_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  for (std::string f; in >> f;) {
    fields.push_back(f);
  }
  return fields;
}

TEST(ConformersCli, TheTableOfAnXtbEnsemble) {
  const Outcome run = rotconst({"--conformers", ensemble});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "rotconst: populations at 298.15 K, the default of --conformers\n");
  const std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 4u) << run.out;
  EXPECT_EQ(lines[0], header);
  // The energies of the titles, in hartree: frames 1, 5 and 4 are kept.
  const double energy[] = {-5.0702, -5.069, -5.065};
  const char* frame[] = {"1", "5", "4"};
  const char* dups[] = {"1", "1", "0"};
  // By hand: exp(-dE/RT) at 298.15 K, normalised.
  const double rt = gas_constant * 298.15 / 1000.0;
  double sum = 0.0;
  for (const double e : energy) {
    sum += std::exp(-(e - energy[0]) * kj_per_hartree / rt);
  }
  for (int i = 0; i < 3; ++i) {
    const std::vector<std::string> f = fields_of(lines[i + 1]);
    ASSERT_EQ(f.size(), 11u) << lines[i + 1];
    EXPECT_EQ(f[0], frame[i]);
    EXPECT_EQ(f[10], dups[i]);
    const double de = (energy[i] - energy[0]) * kj_per_hartree;
    const double pop = 100.0 * std::exp(-de / rt) / sum;
    // Printed with 6 decimals: half a unit of the last one.
    EXPECT_NEAR(std::stod(f[1]), de, 5e-7) << lines[i + 1];
    EXPECT_NEAR(std::stod(f[2]), pop, 5e-7) << lines[i + 1];
    for (int g = 7; g < 10; ++g) {
      EXPECT_EQ(f[g], "-") << "no dipole in these titles";
    }
  }
  // The first frame is the plain water of -a's own line.
  EXPECT_THAT(lines[1], HasSubstr("798.278561      438.723079      283.122687"));
  // Standard input, and -a besides, give the same table.
  const Outcome piped = rotconst_piped({"-a", "--conformers", "-"}, slurp(ensemble));
  EXPECT_EQ(piped.out, run.out);
  // In MHz the same constants, a thousand times.
  const Outcome mhz = rotconst({"--conformers", "-u", "MHz", "--temperature", "298.15", ensemble});
  EXPECT_EQ(mhz.err, "") << "a temperature given is not announced";
  EXPECT_THAT(lines_of(mhz.out)[1], HasSubstr("798278.561      438723.079      283122.687"));
}

TEST(ConformersCli, WindowTemperatureAndTolerances) {
  // Above 10 kJ/mol, frame 4 is left out before the populations.
  const Outcome window = rotconst({"--conformers", "--energy-window", "10", ensemble});
  const std::vector<std::string> rows = lines_of(window.out);
  ASSERT_EQ(rows.size(), 3u) << window.out;
  const double de = (-5.069 + 5.0702) * kj_per_hartree;
  const double rt = gas_constant * 298.15 / 1000.0;
  EXPECT_NEAR(std::stod(fields_of(rows[1])[2]), 100.0 / (1.0 + std::exp(-de / rt)), 5e-7);
  // A tighter energy tolerance than the 0.026 kJ/mol between the copies
  // keeps every frame apart.
  const Outcome tight = rotconst({"--conformers", "--same-energy", "0.01", ensemble});
  EXPECT_EQ(lines_of(tight.out).size(), 6u) << tight.out;
  // A loose constants tolerance makes 1 and 5 one conformer (A within 0.3 %,
  // B within 8.3 %, C within 5.4 %), when energies do not keep them apart.
  const Outcome loose =
      rotconst({"--conformers", "--same-constants", "0.1", "--same-energy", "10", ensemble});
  const std::vector<std::string> one = lines_of(loose.out);
  ASSERT_EQ(one.size(), 3u) << loose.out;
  EXPECT_EQ(fields_of(one[1])[10], "3");
}

TEST(ConformersCli, MatchingSortsByRmsAndNamesTheBestScaled) {
  // Frame 5's constants 0.8 % high, as a computed set is: frame 5 is the
  // best once scaled.
  const Outcome run = rotconst(
      {"--conformers", "--temperature", "100", "--match", "794284.0,399416.0,265771.0", ensemble});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], header + "     rms_pct  scaled_pct");
  EXPECT_EQ(fields_of(lines[1])[0], "5");
  const std::vector<std::string> best = fields_of(lines[1]);
  ASSERT_EQ(best.size(), 13u);
  EXPECT_LT(std::stod(best[12]), 0.01) << "a common 0.8 % scales out";
  EXPECT_NEAR(std::stod(best[11]), 0.8, 0.01);
  EXPECT_THAT(run.err, StartsWith("rotconst: best by scaled_pct: frame 5 ("));
  EXPECT_THAT(run.err, HasSubstr("the second, frame 1 ("));
}

TEST(ConformersCli, WithoutEnergiesInFileOrderAndWithDipolesOnTheAxes) {
  const Outcome plain = rotconst({"--conformers", fixtures + "/ensemble.xyz"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.err, "");
  const std::vector<std::string> lines = lines_of(plain.out);
  ASSERT_EQ(lines.size(), 4u);
  for (int i = 1; i < 4; ++i) {
    const std::vector<std::string> f = fields_of(lines[static_cast<std::size_t>(i)]);
    EXPECT_EQ(f[0], std::to_string(i));
    EXPECT_EQ(f[1], "-");
    EXPECT_EQ(f[2], "-");
  }
  // ASE's energy= in eV and dipole= in e*angstrom, along the C2 axis of
  // water in the yz plane: all of it along b. 4.80320471 D per e*angstrom
  // (e and c, exact).
  const ScratchDir scratch;
  const std::string water = "O 0 0 0.118941\nH 0 0.755981 -0.475764\nH 0 -0.755981 -0.475764\n";
  const std::string path =
      scratch.write("ase.xyz", "3\nenergy=-2078.5 dipole=\"0 0 0.4\" pbc=\"F F F\"\n" + water +
                                   "3\nenergy=-2078.4 dipole=\"0 0 0.4\" pbc=\"F F F\"\n" + water);
  const Outcome ase = rotconst({"--conformers", path});
  ASSERT_EQ(ase.status, 0) << ase.err;
  const std::vector<std::string> rows = lines_of(ase.out);
  ASSERT_EQ(rows.size(), 3u) << "0.1 eV, 9.6 kJ/mol, apart";
  const std::vector<std::string> f = fields_of(rows[2]);
  EXPECT_NEAR(std::stod(f[1]), 0.1 * 96.485332123, 5e-6);  // 0.1 eV, printed from the hartree
  EXPECT_EQ(f[7], "0.000000");
  EXPECT_NEAR(std::stod(f[8]), 0.4 * 1.602176634 * 2.99792458, 5e-7);
  EXPECT_EQ(f[9], "0.000000");
}

TEST(ConformersCli, ThreadsGiveTheTableOfOneThread) {
  // 40,000 frames of three conformers and their copies, 3.6 MB: two
  // pieces of the threaded reader, parsed at once.
  const ScratchDir scratch;
  std::string text;
  char line[160];
  for (int f = 0; f < 40000; ++f) {
    const int c = (f * 7) % 3;
    const double y = 0.75 + 0.05 * c + 1e-7 * (f % 11);
    std::snprintf(line, sizeof line,
                  "3\n%.9f\nO 0 0 0.118941\nH 0 %.9f -0.475764\nH 0 %.9f -0.475764\n",
                  -5.0 - 0.001 * c - 1e-8 * (f % 13), y, -y);
    text += line;
  }
  const std::string path = scratch.write("big.xyz", text);
  const Outcome one = rotconst({"--conformers", "-j", "1", path});
  ASSERT_EQ(one.status, 0) << one.err;
  ASSERT_EQ(lines_of(one.out).size(), 4u) << one.out;
  const Outcome many = rotconst({"--conformers", "-j", "4", path});
  EXPECT_EQ(many.out, one.out);
  EXPECT_EQ(many.err, one.err);
}

TEST(ConformersCli, DataErrorsNameTheFrameOrTheLine) {
  const ScratchDir scratch;
  const std::string water = "O 0 0 0.118941\nH 0 0.755981 -0.475764\nH 0 -0.755981 -0.475764\n";
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> options;
    std::string message;  // after "rotconst: "
  } cases[] = {
      {"mixed.xyz",
       "3\n-5.0\n" + water + "3\nwater\n" + water + "3\nwater\n" + water,
       {},
       "frame 2 has no energy in its title, while other frames have one"},
      {"window.xyz",
       "3\nwater\n" + water,
       {"--energy-window", "3"},
       "frame 1 has no energy in its title, which the energy window needs"},
      {"nan.xyz",
       "3\n-5.0\n" + water + "3\nnan\n" + water,
       {},
       ":7: energy must be a finite number in hartree, 'nan'"},
      {"inf.xyz",
       "3\nenergy=inf\n" + water,
       {},
       ":2: energy must be a finite number in eV, 'energy=inf'"},
  };
  for (const auto& c : cases) {
    const std::string path = scratch.write(c.name, c.text);
    std::vector<std::string> args = {"--conformers"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(path);
    const Outcome run = rotconst(args);
    EXPECT_EQ(run.status, 1) << c.name;
    const std::string expected = c.message[0] == ':' ? path + c.message : c.message;
    EXPECT_EQ(run.err, "rotconst: " + expected + "\n") << c.name;
    EXPECT_EQ(run.out, "") << c.name;
  }
}

TEST(ConformersCli, UsageErrorsNameTheOption) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--conformers", "-i"}, "'-i'"},
      {{"--axes", "--conformers"}, "'--conformers'"},
      {{"--conformers", "--kraitchman", "c.txt"}, "--kraitchman"},
      {{"--conformers", "--spectrum"}, "'--spectrum'"},
      {{"--conformers", "--plot", "x.svg"}, "'--plot'"},
      {{"--match", "1,2,3"}, "need --conformers, or --spectrum -a, '--match'"},
      {{"--conformers", "--match", "1,2"}, "match must be three positive numbers"},
      {{"--conformers", "--match", "1,2,-3"}, "match must be three positive numbers"},
      {{"--conformers", "--match", "1,2,3,4"}, "match must be three positive numbers"},
      {{"--conformers", "--match", "a,b,c"}, "match must be three positive numbers"},
      {{"--conformers", "--match", "1,0,3"}, "match must be three positive numbers"},
      {{"--conformers", "--same-constants", "1"}, "same-constants must be"},
      {{"--conformers", "--same-energy", "-1"}, "same-energy must be"},
      {{"--conformers", "--energy-window", "nan"}, "energy window must be"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back(ensemble);
    const Outcome run = rotconst(args);
    EXPECT_EQ(run.status, 2) << c.args[1];
    EXPECT_THAT(run.err, HasSubstr(c.message)) << c.args[1];
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
