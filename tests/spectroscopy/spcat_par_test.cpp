// SPFIT/SPCAT parameter files read back: what --spcat writes gives its
// constants again, the freeform of Pickett's own files, and every parameter
// that is not read refused with its line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../physics/molecules.h"
#include "rotor/distortion.h"
#include "rotor/error.h"
#include "rotor/molecule_spectrum.h"
#include "rotor/spcat_files.h"
#include "rotor/spcat_par.h"

namespace {

using namespace test_molecules;

struct Keeper : rotor::LineSink {
  std::vector<rotor::SpectralLine> lines;
  void line(const rotor::SpectralLine& line) override { lines.push_back(line); }
};

// The distortion constants in the order of Distortion's fields.
std::vector<double> fields(const rotor::Distortion& d) {
  return {d.dj, d.djk, d.dk, d.sj, d.sk, d.hj, d.hjk, d.hkj, d.hk, d.p1, d.p2, d.p3};
}

TEST(SpcatPar, WhatSpcatTextsWritesReadsBack) {
  const struct {
    Molecule molecule;
    const char* distortion;
  } cases[] = {
      {water(),
       "DJ=37.6,DJK=-172.9,DK=973.3,dJ=15.2,dK=41.1,HJ=15,HJK=-57,HKJ=-4000,HK=35000,"
       "hJ=7,hJK=-20,hK=3000"},
      {hdo(),
       "DJ=37.6,DJK=-172.9,DK=973.3,d1=-15.2,d2=4.1,HJ=15,HJK=-57,HKJ=-4000,HK=35000,"
       "h1=7,h2=-20,h3=3000"},
      {ocs(), "D=1.3,H=-0.2"},
      {formaldehyde(), ""},
  };
  for (const auto& c : cases) {
    rotor::SpectrumOptions options;
    options.jmax = 4;
    if (*c.distortion != '\0') {
      options.distortion = rotor::parse_distortion(c.distortion);
    }
    Keeper sink;
    const rotor::MoleculeSpectrum r =
        rotor::molecule_spectrum(c.molecule.frame(), {}, options, rotor::ListSettings{}, sink);
    const rotor::SpcatTexts texts = rotor::spcat_texts(r, sink.lines, "x");
    const rotor::SpcatParameters p = rotor::parse_spcat_par(texts.par, "x.par");
    EXPECT_EQ(p.linear, r.linear) << c.molecule.name;
    // The rotational constants are written %.15E, 16 digits: within 1e-15
    // of each, relative.
    for (int g = 0; g < 3; ++g) {
      if (std::isinf(r.mhz[g])) {
        EXPECT_TRUE(std::isinf(p.mhz[g])) << c.molecule.name;
      } else {
        EXPECT_NEAR(p.mhz[g], r.mhz[g], 1e-15 * r.mhz[g]) << c.molecule.name << " " << g;
      }
    }
    // The distortion constants are written %.12E in MHz, 13 digits, and
    // read by moving the decimal's exponent: the kHz and Hz typed come back
    // as typed, bit for bit.
    EXPECT_EQ(p.distortion.reduction, r.used.distortion.reduction) << c.molecule.name;
    const std::vector<double> read = fields(p.distortion);
    const std::vector<double> given = fields(r.used.distortion);
    for (std::size_t k = 0; k < given.size(); ++k) {
      EXPECT_EQ(read[k], given[k]) << c.molecule.name << " " << k;
    }
  }
}

TEST(SpcatPar, PickettsFreeformAsHisProgramsReadIt) {
  // The layout of Pickett's own files: IDs written "10000.", values ".31E+06"
  // and in D, fields apart by commas, a negative ID (a constraint in SPFIT,
  // the magnitude to SPCAT), V1 = V2 = 9 for every state, and, after NPAR
  // lines, a .var's correlations, which are not read.
  const std::string text =
      " H2S  ground state\n"
      "    7 9991    9    0      .1757E-11      .5000E+05      .1000E+01 1.0000000000\n"
      " s     1    1    0   20    0    2    1    3         0   -1    0\n"
      "          10000.   .310583570699380E+06  .10000000E+18\n"
      "          20000.,  .270367676249316D+06, .10000000E+18 /B\n"
      "          30000    +1.41820034761652E+05  1E18\n"
      "            299   -.208611925675493E-01  .10000000E+18\n"
      "          40100.  -.886591046127596E-02  .10000000E+18\n"
      "         -50000.   .641778476920326E-03  .10000000E+18\n"
      "         60000   .124891571014032E-05\n"
      " 0.0022677-0.0018848-0.0022555-0.0014419 0.0005513 0.0012105 0.0009840-0.0012205\n";
  const rotor::SpcatParameters p = rotor::parse_spcat_par(text, "h2s.var");
  EXPECT_FALSE(p.linear);
  // Exact: each decimal converts to the nearest double whatever its layout.
  EXPECT_EQ(p.mhz[0], 310583.570699380);
  EXPECT_EQ(p.mhz[1], 270367.676249316);
  EXPECT_EQ(p.mhz[2], 141820.034761652);
  const rotor::Distortion& d = p.distortion;
  EXPECT_EQ(d.reduction, rotor::Reduction::s);
  // MHz to kHz and Hz, with SPCAT's signs: -DJ, +d1, +d2, +h3; exact, the
  // decimal's exponent moved.
  EXPECT_EQ(d.dj, 20.8611925675493);
  EXPECT_EQ(d.d1(), -8.86591046127596);
  EXPECT_EQ(d.d2(), 0.641778476920326);
  EXPECT_EQ(d.h3(), 1.24891571014032);
  EXPECT_EQ(d.djk, 0.0);
}

TEST(SpcatPar, WhatIsNotReadIsRefusedWithItsLine) {
  const std::string head = "title\n   4 1000 10 0 0 1e9 1 1\n";
  const std::string a_option = "a    1    1    0   20    0    2    1    3    0    0    0\n";
  const std::string abc =
      "   10000 3.0E+05 1E10 /A\n   20000 2.0E+05 1E10 /B\n   30000 1.0E+05 1E10 /C\n";
  const struct {
    std::string text;
    const char* message;  // the start of the message
  } cases[] = {
      // Hyperfine: chi_aa of the first spin.
      {head + a_option + abc + "  110010000 -4.0 1E10 /chi_aa\n",
       "x.par:7: unknown parameter 110010000 (hyperfine"},
      // A of the state v = 1.
      {head + a_option + "   10011 3.0E+05 1E10\n", "x.par:4: unknown parameter 10011"},
      {head + a_option + abc + "   50000 1.0E-03 1E10 /d2\n",
       "x.par:7: parameter 50000 belongs to Watson's S reduction"},
      {head + "s    1    1    0   20    0    2    1    3    0    0    0\n" + abc +
           "   41000 1.0E-03 1E10\n",
       "x.par:7: parameter 41000 belongs to Watson's A reduction"},
      {head + "a   -1    1    0    0    0    1    1    1    0    0    0\n" + abc,
       "x.par:4: parameter 10000 is not a linear molecule's"},
      {head + a_option + abc + "   10000 3.0E+05 1E10 /A\n",
       "x.par:7: parameter 10000 (A) given twice"},
      {head + a_option + "   10000 3.0E+0x 1E10\n", "x.par:4: a parameter line is IDPAR PAR"},
      {head + a_option + "   10000.5 3.0E+05\n", "x.par:4: a parameter line is IDPAR PAR"},
      {head + a_option + "   10000\n", "x.par:4: a parameter line is IDPAR PAR"},
      {head + "a    1    2    0   20    0    2    1    3    0    0    0\n" + abc,
       "x.par:3: NVIB must be 1"},
      {head + "a    1   -1    0   20    0    2    1    3    0    0    0\n" + abc,
       "x.par:3: NVIB must be 1"},
      {head + "a    3    1    0   20    0    2    1    3    0    0    0\n" + abc,
       "x.par:3: spins (SPIND other than 1)"},
      {head + "a    1    1    0   20    0    2    1    3   -1    0    0\n" + abc,
       "x.par:3: a second option line"},
      {head + "a    1    1\n" + abc, "x.par:3: an option line is CHR SPIND NVIB KNMIN KNMAX"},
      {"title\n  x 1000\n" + a_option + abc, "x.par:2: the second line must begin with NPAR"},
      {head + a_option + "   10000 3.0E+05\n   30000 1.0E+05\n",
       "x.par: A, B and C (parameters 10000, 20000 and 30000) must all be given"},
      {head + a_option + "   10000 1.0E+05\n   20000 2.0E+05\n   30000 1.0E+05\n",
       "x.par: rotational constants must be A >= B >= C > 0"},
      {head + "a   -1    1    0    0    0    1    1    1    0    0    0\n   200 -1e-3\n",
       "x.par: no B (parameter 100)"},
      {"title\n", "x.par: the file ends before its line of NPAR"},
      {"", "x.par: the file ends before its title"},
  };
  for (const auto& c : cases) {
    try {
      rotor::parse_spcat_par(c.text, "x.par");
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const rotor::Error& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

TEST(SpcatPar, NparIsTheMostParametersRead) {
  // NPAR 3 and a fourth line, which is not read; NPAR 9 and three lines,
  // all of them.
  const std::string option = "a    1    1    0   20    0    2    1    3    0    0    0\n";
  const std::string abc = "10000 3e5\n20000 2e5\n30000 1e5\n";
  EXPECT_EQ(rotor::parse_spcat_par("t\n3\n" + option + abc + "110010000 1\n", "x").mhz[2], 1e5);
  EXPECT_EQ(rotor::parse_spcat_par("t\n9\n" + option + abc, "x").mhz[0], 3e5);
  EXPECT_EQ(rotor::parse_spcat_par("t\n9\n" + option + abc, "x").distortion.reduction,
            rotor::Reduction::none);
}

TEST(SpcatPar, AFileThatCannotBeOpenedSaysSo) {
  try {
    rotor::read_spcat_par("/nonexistent/x.par");
    ADD_FAILURE() << "read";
  } catch (const rotor::Error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("cannot open '/nonexistent/x.par'", 0), 0u) << e.what();
    EXPECT_NE(e.system_error(), 0);
  }
}

}  // namespace
