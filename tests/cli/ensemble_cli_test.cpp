// --spectrum -a: the catalog of a conformer ensemble, against each
// conformer's own list and its population.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/run_rotconst.h"

namespace {

using ::testing::HasSubstr;

const std::string ensemble = std::string(FIXTURES) + "/conformers_xtb.xyz";

// The frames of an XYZ file, as texts of their own.
std::vector<std::string> frames_of(const std::string& text) {
  std::vector<std::string> frames;
  std::istringstream in(text);
  for (std::string count; std::getline(in, count);) {
    if (count.empty()) {
      continue;
    }
    std::string frame = count + "\n", line;
    const int atoms = std::stoi(count);
    for (int k = 0; k < atoms + 1 && std::getline(in, line); ++k) {
      frame += line + "\n";
    }
    frames.push_back(frame);
  }
  return frames;
}

class EnsembleCli : public ScratchTest {};

TEST_F(EnsembleCli, EachLineIsItsConformersWeightedByItsPopulation) {
  // The table at the spectrum's temperature: its rows in energy order,
  // frame and population.
  const Outcome table = rotconst({"--conformers", "--temperature", "300", ensemble});
  ASSERT_EQ(table.status, 0) << table.err;
  std::vector<std::string> rows = lines_of(table.out);
  rows.erase(rows.begin());  // the header
  const std::vector<std::string> frames = frames_of(slurp(ensemble));
  // Every line each conformer has alone, with LGINT plus log10 of its
  // population and its rank as the fourth quantum number of both levels.
  std::multimap<double, std::string> expected;
  double strongest = -1e300;
  for (std::size_t rank = 1; rank <= rows.size(); ++rank) {
    std::istringstream row(rows[rank - 1]);
    std::size_t frame = 0;
    double energy = 0, population = 0;
    row >> frame >> energy >> population;
    const std::string alone = write("frame" + std::to_string(frame) + ".xyz", frames[frame - 1]);
    const Outcome own = rotconst({"--spectrum", "--jmax", "5", alone});
    ASSERT_EQ(own.status, 0) << own.err;
    for (const std::string& line : lines_of(own.out)) {
      const double lgint = std::stod(line.substr(21, 8)) + std::log10(population / 100.0);
      strongest = std::max(strongest, lgint);
      char text[16];
      std::snprintf(text, sizeof text, "%8.4f", lgint);
      std::string weighted = line.substr(0, 21) + text + line.substr(29, 22) + " 304";
      char qn[24];
      std::snprintf(qn, sizeof qn, "%2zu", rank);
      weighted += line.substr(55, 6) + qn + "    " + line.substr(67, 6) + qn + "     ";
      expected.emplace(std::stod(line.substr(0, 13)), weighted);
    }
  }
  const Outcome run = rotconst({"--spectrum", "-a", "--jmax", "5", ensemble});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = lines_of(run.out);
  // The cut is 10 decades below the strongest line of all; each line is
  // one of a conformer's, LGINT to the rounding of the two printed ones.
  std::size_t kept = 0;
  for (const auto& [frequency, line] : expected) {
    kept += std::stod(line.substr(21, 8)) >= strongest - 10.0 + 1e-4 ? 1 : 0;
  }
  EXPECT_GE(lines.size(), kept);
  EXPECT_LE(lines.size(), expected.size());
  double last = 0;
  for (const std::string& line : lines) {
    const double frequency = std::stod(line.substr(0, 13));
    EXPECT_GE(frequency, last) << "in frequency order";
    last = frequency;
    bool found = false;
    const auto [from, to] = expected.equal_range(frequency);
    for (auto it = from; it != to && !found; ++it) {
      found =
          it->second.substr(29) == line.substr(29) &&
          std::fabs(std::stod(it->second.substr(21, 8)) - std::stod(line.substr(21, 8))) <= 1.5e-4;
    }
    EXPECT_TRUE(found) << line;
  }
}

// The picture: a stick per line, a group of them for each conformer, and
// the legend naming each by its rank, energy and population.
TEST_F(EnsembleCli, ThePictureHasAColourForEachConformer) {
  const std::string svg = dir_ + "/ensemble.svg";
  const Outcome run = rotconst({"--spectrum", "-a", "--jmax", "5", "--plot", svg, ensemble});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string text = slurp(svg);
  std::size_t sticks = 0, groups = 0;
  for (std::size_t at = text.find("class=\"stick\""); at != std::string::npos;
       at = text.find("class=\"stick\"", at + 1)) {
    ++sticks;
  }
  for (std::size_t at = text.find("class=\"molecule\""); at != std::string::npos;
       at = text.find("class=\"molecule\"", at + 1)) {
    ++groups;
  }
  EXPECT_EQ(sticks, lines_of(run.out).size());
  EXPECT_EQ(groups, 3u);  // the fixture's three conformers, as --conformers finds them
  EXPECT_THAT(text, HasSubstr(">1: 0.00 kJ/mol, "));
  EXPECT_THAT(text, HasSubstr(">3: 13.65 kJ/mol, "));
}

TEST_F(EnsembleCli, WhatTheEnsembleDoesNotTake) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--spectrum", "-a", "--spcat", dir_ + "/x", ensemble}, "--spcat writes one geometry's"},
      {{"--spectrum", "-a", "-"}, "reads FILE twice"},
      {{"--spectrum", "-a", "--match", "1,1,1", ensemble}, "--match needs --conformers"},
      {{"--spectrum", "--energy-window", "5", ensemble}, "need --spectrum -a"},
  };
  for (const auto& c : cases) {
    const Outcome run = rotconst(c.args);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_THAT(run.err, HasSubstr(c.message));
    EXPECT_EQ(run.out, "");
  }
  // Frames without energies have no populations: bad input.
  const Outcome plain = rotconst({"--spectrum", "-a", std::string(FIXTURES) + "/ensemble.xyz"});
  EXPECT_EQ(plain.status, 1);
  EXPECT_THAT(plain.err, HasSubstr("has no energy in its title"));
  EXPECT_EQ(plain.out, "");
}

}  // namespace
