// --constants end to end: a .par that --spcat wrote gives back its list
// byte for byte, the geometry's own constants give its list, FILE - with
// nothing on stdin is no geometry, and what cannot be read is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "rotor/molecule_spectrum.h"
#include "rotor/read_frames.h"
#include "rotor/units.h"
#include "rotor/xyz.h"
#include "run_rotconst.h"

namespace {

const std::string water = std::string(EXAMPLES) + "/water.xyz";
const std::string hdo = std::string(FIXTURES) + "/hdo.xyz";
const std::string ocs = std::string(FIXTURES) + "/ocs.xyz";

// Three constants as --constants takes them, every digit: %.17g.
std::string typed(const double* mhz) {
  char text[128];
  std::snprintf(text, sizeof text, "%.17g,%.17g,%.17g", mhz[0], mhz[1], mhz[2]);
  return text;
}

struct Ignore : rotor::LineSink {
  void line(const rotor::SpectralLine&) override {}
};

// The constants in MHz the list of the file's geometry is made of, from
// the library: the symmetrized geometry's.
std::string list_constants(const std::string& path) {
  std::vector<char> symbols;
  std::vector<double> masses;
  std::vector<double> coords;
  rotor::read_xyz(path, symbols, masses, coords, rotor::count_from_file, 3);
  const rotor::Frame frame =
      rotor::atoms_frame(masses.data(), coords.data(), static_cast<std::int32_t>(masses.size()));
  rotor::SpectrumOptions options;
  options.jmax = 2;
  rotor::ListSettings list;
  list.catalog = false;
  Ignore sink;
  return typed(rotor::molecule_spectrum(frame, {}, options, list, sink).mhz);
}

// The constants -u MHz prints, to every digit.
std::string file_constants(const std::string& path) {
  const std::vector<double> mhz = rotor::read_constants(path, {}, rotor::Unit::mhz);
  return typed(mhz.data());
}

// The catalog of FILE with --distortion and --spcat BASE.
Outcome written_catalog(const std::string& file, const char* distortion, const std::string& base) {
  return rotconst({"--spectrum", "--distortion", distortion, "--spcat", base, file});
}

constexpr const char* a_reduced =
    "DJ=37.6,DJK=-172.9,DK=973.3,dJ=15.2,dK=41.1,HJ=15,HJK=-57,HKJ=-4000,HK=35000,hJ=7,hJK=-20,"
    "hK=3000";
constexpr const char* s_reduced =
    "DJ=37.6,DJK=-172.9,DK=973.3,d1=-15.2,d2=4.1,HJ=15,HJK=-57,HKJ=-4000,HK=35000,h1=7,h2=-20,"
    "h3=3000";

TEST(ConstantsIn, WhatSpcatWroteGivesBackTheSameCatalog) {
  // The distortion constants read back bit for bit, and A, B and C are
  // written with the digits that give back their doubles: HDO's need 17,
  // and with 16 a few of its lines moved by their last digit.
  const struct {
    std::string file;
    const char* distortion;
  } cases[] = {{water, a_reduced}, {water, s_reduced}, {ocs, "D=1.3,H=-0.2"}, {hdo, s_reduced}};
  for (const auto& c : cases) {
    const ScratchDir dir;
    const std::string base = dir.path() + "/fit";
    const Outcome written = written_catalog(c.file, c.distortion, base);
    ASSERT_EQ(written.status, 0) << written.err;
    ASSERT_GT(lines_of(written.out).size(), 100u) << c.file;
    for (const char* ext : {".par", ".var"}) {
      const Outcome read = rotconst({"--spectrum", "--constants", base + ext, c.file});
      EXPECT_EQ(read.status, 0) << read.err;
      EXPECT_TRUE(read.out == written.out) << c.file << ext << ": the catalogs differ";
      EXPECT_EQ(read.err, written.err) << c.file << ext;
    }
  }
}

TEST(ConstantsIn, SpcatWritesTheConstantsGiven) {
  // Constants of a few digits, as papers give them: in the .par as given,
  // and back from it to the same catalog.
  const ScratchDir dir;
  const std::string base = dir.path() + "/given";
  const Outcome given =
      rotconst({"--spectrum", "--constants", "835840.3,435351.7,278138.7", "--spcat", base, water});
  ASSERT_EQ(given.status, 0) << given.err;
  const std::vector<std::string> par = lines_of(slurp(base + ".par"));
  ASSERT_GE(par.size(), 6u);
  EXPECT_EQ(par[3], "        10000            8.358403E+05 1.00000000E+10 /A");
  EXPECT_EQ(par[4], "        20000            4.353517E+05 1.00000000E+10 /B");
  EXPECT_EQ(par[5], "        30000            2.781387E+05 1.00000000E+10 /C");
  EXPECT_TRUE(rotconst({"--spectrum", "--constants", base + ".par", water}).out == given.out);
}

TEST(ConstantsIn, TheGeometrysOwnConstantsGiveItsList) {
  const struct {
    std::vector<std::string> options;
    std::string constants;
  } cases[] = {
      {{"--spectrum"}, list_constants(water)},
      {{"--partition"}, list_constants(water)},
      {{"--spectrum"}, list_constants(ocs)},
      // No symmetry used: the constants of the geometry as it stands.
      {{"--spectrum", "--spin-weights", "none", "--dipole", "0,1,0"}, file_constants(water)},
  };
  for (const auto& c : cases) {
    std::vector<std::string> plain = c.options;
    plain.push_back(c.constants.find("inf") == 0 ? ocs : water);
    std::vector<std::string> given = c.options;
    given.insert(given.end(), {"--constants", c.constants, plain.back()});
    const Outcome p = rotconst(plain);
    const Outcome g = rotconst(given);
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(g.status, 0) << g.err;
    EXPECT_EQ(g.out, p.out) << c.constants;
    EXPECT_EQ(g.err, p.err) << c.constants;
  }
}

TEST(ConstantsIn, PartitionTakesAParsConstantsAlone) {
  // Q stays the rigid rotor's: the distortion constants of the file are
  // no usage error, and Q is the geometry's, whose constants they are.
  const ScratchDir dir;
  const std::string base = dir.path() + "/fit";
  ASSERT_EQ(
      rotconst({"--spectrum", "--distortion", "DJ=37.6,DK=973.3", "--spcat", base, water}).status,
      0);
  const Outcome q = rotconst({"--partition", "--constants", base + ".par", water});
  EXPECT_EQ(q.status, 0) << q.err;
  EXPECT_EQ(q.out, rotconst({"--partition", water}).out);
}

// --spcat's .par for water, with `edit` made to its lines.
std::string edited_par(const ScratchDir& dir, void (*edit)(std::vector<std::string>&)) {
  const std::string base = dir.path() + "/w";
  rotconst({"--spectrum", "--distortion", "DJ=37.6", "--spcat", base, water});
  std::vector<std::string> lines = lines_of(slurp(base + ".par"));
  edit(lines);
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\n";
  }
  return dir.write("edited.par", text);
}

TEST(ConstantsIn, AParameterNotReadIsRefusedWithItsLine) {
  const ScratchDir dir;
  // chi_aa of a spin planted after C (line 6), NPAR one more.
  const std::string planted = edited_par(dir, [](std::vector<std::string>& lines) {
    lines[1].replace(0, 4, "   5");
    lines.insert(lines.begin() + 6, "    110010000  -4.000000000000E+00 1.00000000E+10 /chi_aa");
  });
  const Outcome run = rotconst({"--spectrum", "--constants", planted, water});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("rotconst: " + planted + ":7: unknown parameter 110010000 (hyperfine", 0),
            0u)
      << run.err;
  const std::string malformed = edited_par(dir, [](std::vector<std::string>& lines) {
    lines[4] = "        20000   4.387230792543787Q+05 1.00000000E+10 /B";
  });
  const Outcome bad = rotconst({"--partition", "--constants", malformed, water});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err.rfind("rotconst: " + malformed + ":5: a parameter line is IDPAR PAR", 0), 0u)
      << bad.err;
}

TEST(ConstantsIn, NoGeometryWeighsEveryLevelOne) {
  // FILE - with nothing on stdin: the list of the constants with every
  // level 1 is the geometry's list without its spin weights, TAG 0.
  const std::string constants = list_constants(water);
  const Outcome alone =
      rotconst({"--spectrum", "--dipole", "0,1,0", "--constants", constants, "-"});
  const Outcome geometry = rotconst({"--spectrum", "--dipole", "0,1,0", "--spin-weights", "none",
                                     "--constants", constants, water});
  ASSERT_EQ(alone.status, 0) << alone.err;
  std::vector<std::string> expected = lines_of(geometry.out);
  ASSERT_GT(expected.size(), 100u);
  for (std::string& line : expected) {
    ASSERT_EQ(line.substr(44, 7), "  18000");
    line.replace(44, 7, "      0");
  }
  EXPECT_EQ(lines_of(alone.out), expected);
  const Outcome q = rotconst({"--partition", "--constants", constants, "-"});
  EXPECT_EQ(q.out, rotconst({"--partition", "--spin-weights", "none", water}).out);
  // A geometry on a pipe is read as from the file.
  const Outcome piped = rotconst_piped({"--spectrum", "--constants", constants, "-"}, slurp(water));
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, rotconst({"--spectrum", water}).out);
}

TEST(ConstantsIn, UsageErrors) {
  const ScratchDir dir;
  const std::string par = dir.path() + "/w";
  rotconst({"--spectrum", "--spcat", par, water});
  const std::string bad_constants =
      "constants must be A,B,C in MHz, A >= B >= C > 0 (inf,B,B for a linear molecule), or an "
      "SPFIT/SPCAT .par or .var file, ";
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--spectrum", "--constants", "1000,2000,3000", water}, bad_constants + "'1000,2000,3000'"},
      {{"--spectrum", "--constants", "3000,2000", water}, bad_constants + "'3000,2000'"},
      {{"--spectrum", "--constants", "inf,2000,1000", water}, bad_constants + "'inf,2000,1000'"},
      {{"--spectrum", "--constants", "3000,inf,1000", water}, bad_constants + "'3000,inf,1000'"},
      {{"--spectrum", "--constants", "3000,2000,0", water}, bad_constants + "'3000,2000,0'"},
      {{"--constants", "3000,2000,1000", water},
       "--constants needs --spectrum or --partition, '--constants'"},
      {{"--spectrum", "--constants", par + ".par", "--distortion", "DJ=1", water},
       "--constants with a .par or .var gives the distortion constants: not with --distortion, "
       "'--distortion'"},
      {{"--spectrum", "--constants", "3000,2000,1000", "-"},
       "--constants without a geometry (FILE - empty) needs --dipole MA,MB,MC, '--constants'"},
      {{"--spectrum", "--dipole-xyz", "0,1,0", "--constants", "3000,2000,1000", "-"},
       "--dipole-xyz needs a geometry's axes; FILE - is empty: give --dipole MA,MB,MC, "
       "'--dipole-xyz'"},
  };
  for (const auto& c : cases) {
    expect_failure(rotconst(c.args), 2, c.message);
  }
  // Typed constants take --distortion.
  EXPECT_EQ(
      rotconst({"--spectrum", "--constants", list_constants(water), "--distortion", "DJ=1", water})
          .status,
      0);
}

}  // namespace
