// What the catalog's fields cannot hold, and what the list's reader must be
// told: GUP in letters and divided, lines left out, a Watson series outside
// its range, the dipole assumed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "run_rotconst.h"
#include "scratch_dir.h"

namespace {

using ::testing::HasSubstr;

const std::string water = std::string(EXAMPLES) + "/water.xyz";

// The number in a catalog's GUP field: from 1000 on the hundreds are a
// letter, A = 10 ... Z = 35.
long gup_of(const std::string& field) {
  if (field[0] >= 'A' && field[0] <= 'Z') {
    return (field[0] - 'A' + 10) * 100 + std::stol(field.substr(1));
  }
  return std::stol(field);
}

// A quantum number's I2 field, A0 = 100 ... Z9 = 359.
int quantum_number_of(const std::string& field) {
  if (field[0] >= 'A' && field[0] <= 'Z') {
    return (field[0] - 'A' + 10) * 10 + (field[1] - '0');
  }
  return std::stoi(field);
}

// tert-butyl cyanide, (CH3)3C-CN, with its C3 exact: the quaternary C at
// the origin, CN along z, the methyls 1.54 angstrom out at the tetrahedral
// angle, each H 1.09 from its C.
std::string tert_butyl_cyanide() {
  std::ostringstream out;
  out << "15\n(CH3)3CCN\nC 0 0 0\nC 0 0 1.47\nN 0 0 2.63\n";
  // One methyl, in the xz plane, its H staggered about its C-C bond.
  const double tilt = std::acos(-1.0 / 3);  // from +z
  const double u[3] = {std::sin(tilt), 0, std::cos(tilt)};
  const double v[3] = {std::cos(tilt), 0, -std::sin(tilt)};
  std::vector<std::array<double, 3>> methyl = {{1.54 * u[0], 0, 1.54 * u[2]}};
  for (int h = 0; h < 3; ++h) {
    const double a = 2 * std::numbers::pi * h / 3;
    const double along = 1.54 + 1.09 / 3, across = 1.09 * std::sqrt(8.0) / 3;
    methyl.push_back({along * u[0] + across * std::cos(a) * v[0], across * std::sin(a),
                      along * u[2] + across * std::cos(a) * v[2]});
  }
  // The other two, the first turned by the C3 about z.
  for (int k = 0; k < 3; ++k) {
    const double phi = 2 * std::numbers::pi * k / 3;
    for (std::size_t atom = 0; atom < methyl.size(); ++atom) {
      const auto& p = methyl[atom];
      out << (atom == 0 ? "C " : "H ") << std::cos(phi) * p[0] - std::sin(phi) * p[1] << ' '
          << std::sin(phi) * p[0] + std::cos(phi) * p[1] << ' ' << p[2] << '\n';
    }
  }
  return out.str();
}

// Nine protons in three methyls that the C3 permutes: K = 3n levels weigh
// 176, the others 168 ((2^9 + 2 x 8) / 3 and (2^9 - 8) / 3 per member: the
// identity's spin character is 2^9, the C3's 2^3), so every weight is a
// multiple of 8, and GUP at 300 K reaches 421 x
// 176 = 74096 at J' = 210. Divided by 8, GUP still passes Z99 = 3599 from
// J' = 81 on: those lines are left out, and said to be.
TEST(CatalogFields, LargeWeightsAreDividedAndWrittenInLetters) {
  const ScratchDir dir;
  const Outcome run = rotconst({"--spectrum", dir.write("tbucn.xyz", tert_butyl_cyanide())});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.err, HasSubstr("rotconst: spin weights divided by 8, and Q with them, so that "
                                 "GUP fits the catalog's field\n"));
  EXPECT_THAT(run.err, HasSubstr("lines left out: GUP of 3600 or more, from J = "));
  bool lettered = false;
  for (const std::string& line : lines_of(run.out)) {
    ASSERT_EQ(line.size(), 80u);
    const int j = quantum_number_of(line.substr(55, 2));
    const int k = quantum_number_of(line.substr(57, 2));  // Ka: the top is prolate
    // Per level: K doublets weigh 352 (K = 3n) and 336, 176 and 168 for
    // each member.
    const long weight = k % 3 == 0 ? 176 : 168;
    EXPECT_EQ(gup_of(line.substr(41, 3)), (2 * j + 1) * weight / 8) << line;
    lettered = lettered || (line[41] >= 'A' && line[41] <= 'Z');
  }
  EXPECT_TRUE(lettered) << "GUPs from 1000 to 3599 are in the list, in letters";
}

TEST(CatalogFields, WhatTheReaderMustKnowIsSaidOnce) {
  const ScratchDir dir;
  // HD at 10000 K: its lines pass 1e8 MHz, the frequency field's limit,
  // at J = 36, still within the list's cut; the 24 of J = 36 to 59 are left
  // out.
  const std::string hd = dir.write("hd.xyz", "2\nHD\nH 0 0 0\nD 0 0 0.7414\n");
  const Outcome wide = rotconst({"--spectrum", "--temperature", "10000", "--jmax", "60", hd});
  EXPECT_EQ(wide.status, 0);
  EXPECT_THAT(wide.err, HasSubstr("rotconst: 24 lines left out: frequencies of 1e8 MHz or more "
                                  "do not fit the catalog's field\n"));
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--jmax", "3", water},
       "rotconst: no dipole given: 1 D along b (the axes the symmetry allows); intensities "
       "scale with \u03bc\u00b2\nrotconst: lines are still strong at J = 3; the list ends there\n"},
      {{"--jmax", "3", "--dipole", "0,1,0", water},
       "rotconst: lines are still strong at J = 3; the list ends there\n"},
      {{"--jmax", "20", "--dipole", "0,1,0", "--distortion", "DK=-1e9", water},
       "rotconst: the distortion terms pass 1 % of the rigid energy from J = 1 and reach "},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--spectrum"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome run = rotconst(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out, "");
    EXPECT_THAT(run.err, HasSubstr(c.err));
  }
}

TEST(CatalogFields, WordsOfTheOptions) {
  expect_failure(rotconst({"--spectrum", "--distortion", "DK=1e9", water}), 1,
                 "the distortion constants are too large at J = 2: a level comes out at or below "
                 "0_00");
  expect_failure(rotconst({"--spectrum", "--distortion", "D=1", water}), 2,
                 "--distortion: D and H are a linear molecule's distortion constants; this "
                 "molecule is not linear and takes those of Watson's A or S reduction (DJ DJK DK "
                 "...)");
  expect_failure(rotconst({"--partition", "--distortion", "DJ=1", water}), 2,
                 "--distortion needs --spectrum: the partition function is the rigid rotor's, "
                 "'--distortion'");
  EXPECT_EQ(rotconst({"--spectrum", "--spin-weights", "AUTO", water}).out,
            rotconst({"--spectrum", water}).out);
  const Outcome cold = rotconst({"--partition", "--temperature", "1e-10", water});
  EXPECT_EQ(cold.status, 0);
  EXPECT_THAT(cold.out, HasSubstr("\n1.000e-10 "));
  EXPECT_THAT(cold.out, HasSubstr("\n    9.375 "));
}

}  // namespace
