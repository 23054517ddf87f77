// --spectrum end to end: catalog lines, the special rotors, the options and
// the picture's failure.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_rotconst.h"

namespace {

const std::string fixtures = FIXTURES;
const std::string water = std::string(EXAMPLES) + "/water.xyz";

TEST(SpectrumCli, WaterCatalogLinesSortedByFrequency) {
  const Outcome run = rotconst({"--spectrum", "--range", "0:200000", water});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = lines_of(run.out);
  ASSERT_GT(lines.size(), 10u);
  double last = 0;
  for (const std::string& line : lines) {
    ASSERT_EQ(line.size(), 80u) << line;
    const double frequency = std::stod(line.substr(0, 13));
    EXPECT_GE(frequency, last);
    EXPECT_LE(frequency, 200000.0);
    last = frequency;
    EXPECT_EQ(line.substr(13, 8), "999.9999");
    EXPECT_EQ(line.substr(29, 2), " 3");
    EXPECT_EQ(line.substr(44, 7), "  18000");  // 16 + 1 + 1
    EXPECT_EQ(line.substr(51, 4), " 303");
  }
  // Frequencies are MHz whatever --unit says.
  EXPECT_EQ(rotconst({"--spectrum", "-u", "cm-1", "--range", "0:200000", water}).out, run.out);
}

TEST(SpectrumCli, SpecialRotors) {
  // OCS is linear: J alone, DR 2, tag 60; methane is a spherical top, whose
  // symmetry forbids a dipole, and even with one given it has no lines.
  const Outcome ocs = rotconst({"--spectrum", "--jmax", "3", fixtures + "/ocs.xyz"});
  ASSERT_EQ(ocs.status, 0) << ocs.err;
  const std::vector<std::string> lines = lines_of(ocs.out);
  ASSERT_EQ(lines.size(), 3u);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.substr(29, 2), " 2");
    EXPECT_EQ(line.substr(44, 11), "  60000 101");
  }
  expect_failure(rotconst({"--spectrum", fixtures + "/ch4.xyz"}), 1,
                 "the molecule has no rotational spectrum: its symmetry forbids a permanent "
                 "dipole");
  expect_failure(rotconst({"--spectrum", "--dipole", "1,1,1", fixtures + "/ch4.xyz"}), 1,
                 "no line: a spherical top has no dipole along which a line can occur");
}

// By default the list goes as far as its lines are strong; a list that
// ends among strong lines says so on stderr, once, and is still written.
TEST(SpectrumCli, AListThatEndsAmongStrongLinesSaysSo) {
  const Outcome five = rotconst({"--spectrum", "--jmax", "5", "--dipole", "0,1,0", water});
  EXPECT_EQ(five.status, 0);
  EXPECT_NE(five.out, "");
  EXPECT_EQ(five.err, "rotconst: lines are still strong at J = 5; the list ends there\n");
  expect_success(rotconst({"--spectrum", "--jmax", "40", "--dipole", "0,1,0", water}),
                 rotconst({"--spectrum", "--jmax", "40", water}).out);
  EXPECT_EQ(rotconst({"--spectrum", "--jmax", "auto", water}).out,
            rotconst({"--spectrum", water}).out);
  // Ten carbons in a line, B = 302 MHz: still strong at J = 400, where auto
  // stops, and at 359, the last J the catalog's fields hold.
  const ScratchDir dir;
  std::string chain = "10\nC10\n";
  for (int k = 0; k < 10; ++k) {
    chain += "C 0 0 " + std::to_string(1.3 * k) + "\n";
  }
  const Outcome heavy = rotconst(
      {"--spectrum", "--spin-weights", "none", "--dipole", "1,0,0", dir.write("c10.xyz", chain)});
  EXPECT_EQ(heavy.status, 0);
  EXPECT_EQ(heavy.err,
            "rotconst: 41 lines left out: J of 360 or more does not fit the catalog's fields\n"
            "rotconst: lines are still strong at J = 359, the highest the catalog's fields hold; "
            "the list ends there\n");
  EXPECT_EQ(lines_of(heavy.out).back().substr(55, 4), "Z9  ");
}

TEST(SpectrumCli, BadOptionsAreUsageErrors) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--spectrum", "--dipole", "1,2", water},
       "dipole must be three finite numbers MA,MB,MC in debye, '1,2'"},
      {{"--spectrum", "--dipole", "1,2,inf", water},
       "dipole must be three finite numbers MA,MB,MC in debye, '1,2,inf'"},
      {{"--spectrum", "--dipole=1,,2", water},
       "dipole must be three finite numbers MA,MB,MC in debye, '1,,2'"},
      {{"--spectrum", "--dipole", "1e300,0,0", water},
       "dipole components must be 0 or from 1e-6 to 1000 debye in magnitude, '1e300,0,0'"},
      {{"--spectrum", "--dipole", "0,1e160,0", water},
       "dipole components must be 0 or from 1e-6 to 1000 debye in magnitude, '0,1e160,0'"},
      {{"--spectrum", "--dipole", "0,0,-1e-160", water},
       "dipole components must be 0 or from 1e-6 to 1000 debye in magnitude, '0,0,-1e-160'"},
      {{"--spectrum", "--dipole", "1e-300,1,1", water},
       "dipole components must be 0 or from 1e-6 to 1000 debye in magnitude, '1e-300,1,1'"},
      {{"--spectrum", "--dipole", "0,0,0", water},
       "dipole must have a component other than 0, '0,0,0'"},
      {{"--spectrum", "--plot", "", water}, "--plot needs a file name, ''"},
      {{"--spectrum", "--plot-scale", "log", water}, "--plot-scale needs --plot, '--plot-scale'"},
      {{"--spectrum", "--plot", "x.svg", "--plot-scale", "logarithmic", water},
       "plot scale must be linear or log, 'logarithmic'"},
      {{"--spectrum", "--temperature", "0", water},
       "temperature must be a finite number of kelvin above 0, '0'"},
      {{"--spectrum", "--temperature", "nan", water},
       "temperature must be a finite number of kelvin above 0, 'nan'"},
      {{"--spectrum", "--jmax", "401", water},
       "jmax must be auto or an integer from 0 to 400, '401'"},
      {{"--spectrum", "--jmax", "-1", water},
       "jmax must be auto or an integer from 0 to 400, '-1'"},
      {{"--spectrum", "--range", "5:5", water},
       "range must be LO:HI in MHz with 0 <= LO < HI, '5:5'"},
      {{"--spectrum", "--range", "-1:5", water},
       "range must be LO:HI in MHz with 0 <= LO < HI, '-1:5'"},
      {{"--spectrum", "--range", "1e3", water},
       "range must be LO:HI in MHz with 0 <= LO < HI, '1e3'"},
      {{"--spectrum", "-i", water},
       "--isotopologues, --report, --spectrum, --axes and --kraitchman exclude each other, '-i'"},
      {{"-r", "--spectrum", water},
       "--isotopologues, --report, --spectrum, --axes and --kraitchman exclude each other, "
       "'--spectrum'"},
      {{"--jmax", "3", water},
       "--dipole, --temperature, --jmax, --range and --plot need --spectrum, '--jmax'"},
      {{"--spectrum", "--symmetry-tolerance", "0", water},
       "symmetry tolerance must be a finite number of angstrom above 0, '0'"},
      {{"--partition", "--symmetry-tolerance", "inf", water},
       "symmetry tolerance must be a finite number of angstrom above 0, 'inf'"},
      {{"--spectrum", "--dipole-xyz", "1,2", water},
       "dipole-xyz must be three finite numbers X,Y,Z in debye, '1,2'"},
      {{"--spectrum", "--dipole-xyz", "0,0,0", water},
       "dipole must have a component other than 0, '0,0,0'"},
      {{"--spectrum", "--dipole", "1,1,1", "--dipole-xyz", "0,1,0", water},
       "--dipole and --dipole-xyz cannot be combined, '--dipole-xyz'"},
      {{"--spectrum", "--spin-weights", "yes", water}, "spin weights must be auto or none, 'yes'"},
      {{"--spin-weights", "none", water},
       "--symmetry-tolerance, --spin-weights, --dipole-xyz and --distortion need --spectrum or "
       "--partition, "
       "'--spin-weights'"},
      {{"-r", "--symmetry-tolerance", "0.1", water},
       "--symmetry-tolerance, --spin-weights, --dipole-xyz and --distortion need --spectrum or "
       "--partition, "
       "'--symmetry-tolerance'"},
      {{"--partition", "--jmax", "3", water},
       "--jmax, --range and --plot need --spectrum, '--jmax'"},
      {{"--partition", "-a", water},
       "--partition works on the first frame, not with --all-frames, '--all-frames'"},
      {{"--partition", "--spectrum", water},
       "--isotopologues, --report, --spectrum, --partition, --axes and --kraitchman exclude each "
       "other, '--spectrum'"},
  };
  for (const auto& c : cases) {
    expect_failure(rotconst(c.args), 2, c.message);
  }
}

// A list with no line is no answer: exit 1 and the reason, and no picture.
TEST(SpectrumCli, AnEmptyListSaysWhy) {
  const ScratchDir dir;
  const std::string svg = dir.path() + "/none.svg";
  const std::string he = dir.write("he.xyz", "1\nHe\nHe 0 0 0\n");
  const std::string o2 = dir.write("oo.xyz", "2\ntwo O at one point\nO 1 1 1\nO 1 1 1\n");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--range", "1:1.5", "--plot", svg, water}, "no line: nothing in --range 1:1.5 MHz"},
      {{"--jmax", "0", water}, "no line: J = 0 alone has no transition"},
      {{"--dipole", "1,1,1", he}, "no line: a single atom has no rotational spectrum"},
      {{"--dipole", "1,1,1", o2},
       "no line: the atoms are all at one point, which has no rotational spectrum"},
      {{"--dipole", "0,1,0", fixtures + "/ocs.xyz"},
       "no line: no dipole component along which a line can occur (a linear molecule's lines "
       "need one along a)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--spectrum"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    expect_failure(rotconst(args), 1, c.message);
  }
  EXPECT_FALSE(std::filesystem::exists(svg));
}

}  // namespace

namespace {

TEST(AxesCli, SymbolsAsWrittenAndCoordinatesInThePrincipalAxes) {
  // Water: a along H-H, b along the C2 axis, O at b = z_O - z_com.
  const double m_o = 15.99491461956, m_h = 1.00782503207;
  const double z_com = (m_o * 0.118941 - 2 * m_h * 0.475764) / (m_o + 2 * m_h);
  char want[256];
  std::snprintf(want, sizeof want, "O%12f%12f%12f\nH%12f%12f%12f\nH%12f%12f%12f\n", 0.0,
                0.118941 - z_com, 0.0, 0.755981, -0.475764 - z_com, 0.0, -0.755981,
                -0.475764 - z_com, 0.0);
  expect_success(rotconst({"--axes", water}), want);
  // Labels and isotopes stay as written, in one width; frames are blocks a
  // blank line apart.
  const Outcome run = rotconst({"-a", "--axes", fixtures + "/ensemble.xyz"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, ::testing::HasSubstr("\n\nN1  "));
  EXPECT_THAT(run.out, ::testing::HasSubstr("\n2H  "));
  expect_failure(
      rotconst({"--axes", "--spectrum", water}), 2,
      "--isotopologues, --report, --spectrum, --axes and --kraitchman exclude each other, "
      "'--spectrum'");
}

// Water's C2 along b: only b-type lines by default, ortho levels (Ka + Kc
// odd) of weight 3 and para levels of weight 1 (the JPL and CDMS
// catalogs' convention), and the list of a molecule with no symmetry with
// the weights and the dipole given as before.
TEST(SpectrumCli, WaterHasItsSpinWeightsAndOnlyItsBTypeLines) {
  const Outcome run = rotconst({"--spectrum", "--jmax", "6", water});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = lines_of(run.out);
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    const int ka_up = std::stoi(line.substr(57, 2));
    const int kc_up = std::stoi(line.substr(59, 2));
    const int ka_low = std::stoi(line.substr(69, 2));
    const int kc_low = std::stoi(line.substr(71, 2));
    // b-type: Ka and Kc both change parity, so the species stays.
    EXPECT_EQ((ka_up - ka_low) % 2 != 0 && (kc_up - kc_low) % 2 != 0, true) << line;
    const int j_up = std::stoi(line.substr(55, 2));
    const int weight = (ka_up + kc_up) % 2 == 1 ? 3 : 1;
    EXPECT_EQ(std::stoi(line.substr(41, 3)), weight * (2 * j_up + 1)) << line;
  }
  // The 1_10 <- 1_01 line, ortho, against the unweighted list: LGINT rises
  // by log10(3) and falls by log10(Q_weighted / Q), which is log10(2) at
  // 300 K (the high-temperature limit (2 * 2) / sigma), to 1e-4.
  const std::string plain =
      rotconst({"--spectrum", "--jmax", "6", "--spin-weights", "none", "--dipole", "0,1,0", water})
          .out;
  const auto lgint_of = [](const std::string& list, const std::string& labels) {
    for (const std::string& line : lines_of(list)) {
      if (line.substr(55) == labels) {
        return std::stod(line.substr(21, 8));
      }
    }
    return std::nan("");
  };
  const std::string labels = " 1 1 0       1 0 1       ";
  EXPECT_NEAR(lgint_of(run.out, labels) - lgint_of(plain, labels),
              std::log10(3.0) - std::log10(2.0), 2e-4);
  // No weights and the old default dipole: the list of before (its first
  // line as the program wrote it before weights).
  const Outcome old =
      rotconst({"--spectrum", "--jmax", "2", "--spin-weights", "none", "--dipole", "1,1,1", water});
  EXPECT_THAT(old.out, ::testing::HasSubstr(
                           "   40577.8892999.9999 -3.6712 3  130.5890  5  18000 303 2 2 0"));
}

// SO2's levels with Ka + Kc odd do not exist; CO2 with a dipole given has no
// line, since each joins an even J to an odd one.
TEST(SpectrumCli, LevelsOfWeightZeroHaveNoLines) {
  const ScratchDir dir;
  const std::string so2 =
      dir.write("so2.xyz", "3\nSO2\nS 0 0 0\nO 0 1.2371 0.7193\nO 0 -1.2371 0.7193\n");
  const Outcome run = rotconst({"--spectrum", "--jmax", "8", so2});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_FALSE(run.out.empty());
  for (const std::string& line : lines_of(run.out)) {
    EXPECT_EQ((std::stoi(line.substr(57, 2)) + std::stoi(line.substr(59, 2))) % 2, 0) << line;
    EXPECT_EQ((std::stoi(line.substr(69, 2)) + std::stoi(line.substr(71, 2))) % 2, 0) << line;
  }
  const std::string co2 = dir.write("co2.xyz", "3\nCO2\nC 0 0 0\nO 0 0 1.16\nO 0 0 -1.16\n");
  expect_failure(rotconst({"--spectrum", co2}), 1,
                 "the molecule has no rotational spectrum: its symmetry forbids a permanent "
                 "dipole");
  expect_failure(rotconst({"--spectrum", "--dipole", "1,0,0", co2}), 1,
                 "no line: every transition the dipole allows joins a level that the nuclear "
                 "spin statistics forbid");
}

// --partition: the seven catalog temperatures, and --temperature's in its
// place. CO2 at 300 K against kT / (2 h B) + 1/6, the Euler-Maclaurin sum
// of a linear rotor's even J, whose next terms are of order hB / kT (2e-3);
// B from the geometry.
TEST(SpectrumCli, PartitionAtTheCatalogTemperatures) {
  const ScratchDir dir;
  const std::string co2 = dir.write("co2.xyz", "3\nCO2\nC 0 0 0\nO 0 0 1.16\nO 0 0 -1.16\n");
  const Outcome run = rotconst({"--partition", "--temperature", "100", co2});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 8u);
  const double temperatures[] = {300, 225, 150, 100, 75, 37.5, 18.75, 9.375};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(std::stod(lines[i].substr(0, 9)), temperatures[i]) << lines[i];
    EXPECT_EQ(lines[i].size(), 9u + 1 + 18 + 1 + 10) << lines[i];
  }
  std::istringstream constants(rotconst({"-u", "MHz", co2}).out);
  std::string a;
  double b = 0;
  constants >> a >> b;
  const double kt = 300 / 1.438776877 * 29979.2458;  // MHz
  const double q = std::stod(lines[0].substr(10, 18));
  EXPECT_NEAR(q, kt / (2 * b) + 1.0 / 6, 1e-2);
  EXPECT_EQ(rotconst({"--partition", "--temperature", "300", co2}).out.size(),
            7u * (9 + 1 + 18 + 1 + 10 + 1));
}

// --distortion moves the lines by the reduced Hamiltonian's terms: with
// Delta_J alone, every level moves by -Delta_J X^2, so a Q-branch line
// (J' = J'') moves by 0 in the J X^2 part and the list still has the
// lines of the rigid rotor, shifted. Its mistakes are usage errors.
TEST(SpectrumCli, DistortionMovesTheLinesAndItsErrorsAreUsageErrors) {
  const Outcome rigid = rotconst({"--spectrum", "--jmax", "5", water});
  const Outcome distorted =
      rotconst({"--spectrum", "--jmax", "5", "--distortion", "DJ=37.59", water});
  ASSERT_EQ(distorted.status, 0) << distorted.err;
  ASSERT_EQ(lines_of(rigid.out).size(), lines_of(distorted.out).size());
  // 1_10 <- 1_01 (J = 1 both): unmoved by -DJ X^2 at one X; 1_11 <- 0_00:
  // down by DJ (1(1+1))^2 = 4 DJ = 0.15036 MHz.
  const auto frequency = [](const std::string& list, const std::string& labels) {
    for (const std::string& line : lines_of(list)) {
      if (line.substr(55) == labels) {
        return std::stod(line.substr(0, 13));
      }
    }
    return std::nan("");
  };
  const std::string q_line = " 1 1 0       1 0 1       ";
  const std::string r_line = " 1 1 1       0 0 0       ";
  EXPECT_NEAR(frequency(distorted.out, q_line), frequency(rigid.out, q_line), 1e-4);
  EXPECT_NEAR(frequency(rigid.out, r_line) - frequency(distorted.out, r_line), 4 * 37.59e-3, 1e-4);
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--spectrum", "--distortion", "DJ", water},
       "distortion must be NAME=VALUE pairs separated by commas, 'DJ'"},
      {{"--spectrum", "--distortion", "DJ=1,DJ=2", water}, "distortion constant given twice, 'DJ'"},
      {{"--spectrum", "--distortion", "dJ=1,d1=2", water},
       "distortion constants of two reductions cannot be combined, 'd1'"},
      {{"--spectrum", "--distortion", "DJ=nan", water},
       "distortion constants must be finite numbers, 'DJ'"},
      {{"--distortion", "DJ=1", water},
       "--symmetry-tolerance, --spin-weights, --dipole-xyz and --distortion need --spectrum or "
       "--partition, '--distortion'"},
      {{"--partition", "--spcat", "x", water}, "--spcat needs --spectrum, '--spcat'"},
      {{"--spectrum", "--spcat", "/no/such/dir/x", water},
       "--spcat needs a directory that exists, '/no/such/dir/x'"},
      {{"--spectrum", "--spcat", "", water}, "--spcat needs a file name, ''"},
      // The file system is asked about BASE only once the command line is
      // known to be whole.
      {{"--spectrum", "--spcat", "/no/such/dir/x", "--jmax", "x", water},
       "jmax must be auto or an integer from 0 to 400, 'x'"},
      {{"--spcat", "/no/such/dir/x", water}, "--spcat needs --spectrum, '--spcat'"},
  };
  for (const auto& c : cases) {
    expect_failure(rotconst(c.args), 2, c.message);
  }
  // Too large for its J: exit 1, naming the J.
  const Outcome huge = rotconst({"--spectrum", "--jmax", "30", "--distortion", "DJ=1e7", water});
  EXPECT_EQ(huge.status, 1);
  EXPECT_THAT(huge.err, ::testing::HasSubstr("the distortion constants are too large at J = "));
}

// --spcat writes the three files: a title naming the geometry, NPAR
// parameter lines, water's spin statistics on b (IAX 2, 1 and 3), and the
// Q, temperature, J range and dipoles of the list; a three-fold top's
// weights it cannot express, and then no file is left.
TEST(SpectrumCli, SpcatFilesCarryTheList) {
  const ScratchDir dir;
  const std::string base = dir.path() + "/water";
  const Outcome run =
      rotconst({"--spectrum", "--jmax", "8", "--distortion",
                "DJ=37.59,DJK=-173.1,DK=973.3,dJ=15.2,dK=40.9", "--spcat", base, water});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto read = [](const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  const std::string par = read(base + ".par");
  EXPECT_EQ(par, read(base + ".var"));
  const std::vector<std::string> p = lines_of(par);
  ASSERT_EQ(p.size(), 3u + 8u);
  EXPECT_EQ(p[0], "rotconst --spectrum of " + water);
  EXPECT_EQ(std::stoi(p[1]), 8);  // NPAR
  std::istringstream option(p[2]);
  std::string chr;
  int spind, nvib, knmin, knmax, ixx, iax;
  double wtpl, wtmn;
  option >> chr >> spind >> nvib >> knmin >> knmax >> ixx >> iax >> wtpl >> wtmn;
  EXPECT_EQ(chr, "a");
  EXPECT_EQ(nvib, 1);  // the prolate basis
  EXPECT_EQ(knmax, 8);
  EXPECT_EQ(iax, 2);
  EXPECT_EQ(wtpl, 1);
  EXPECT_EQ(wtmn, 3);
  // -DeltaJ in MHz under 200, -deltaK under 41000.
  EXPECT_THAT(par, ::testing::HasSubstr("          200     -3.759000000000E-02"));
  EXPECT_THAT(par, ::testing::HasSubstr("        41000     -4.090000000000E-02"));
  const std::vector<std::string> in = lines_of(read(base + ".int"));
  ASSERT_EQ(in.size(), 5u);
  std::istringstream header(in[1]);
  int flags, tag, fbgn, fend;
  double qrot, str0, str1, fqlim, temp;
  header >> flags >> tag >> qrot >> fbgn >> fend >> str0 >> str1 >> fqlim >> temp;
  EXPECT_EQ(tag, 18000);
  EXPECT_EQ(fend, 8);
  EXPECT_EQ(temp, 300);
  // QROT is --partition's Q at 300 K.
  EXPECT_EQ(std::stod(lines_of(rotconst({"--partition", water}).out)[0].substr(10, 18)), qrot);
  EXPECT_EQ(in[3], "   2     1.000000");  // mu_b by symmetry

  const std::string ch3f =
      dir.write("ch3f.xyz",
                "5\nCH3F\nC 0 0 0\nF 0 0 1.383\nH 1.028 0 -0.363\nH -0.514 0.890274 -0.363\n"
                "H -0.514 -0.890274 -0.363\n");
  const Outcome top =
      rotconst({"--spectrum", "--jmax", "4", "--spcat", dir.path() + "/ch3f", ch3f});
  EXPECT_EQ(top.status, 1);
  EXPECT_THAT(top.err, ::testing::HasSubstr("SPCAT's option line cannot give these spin weights"));
  for (const char* ext : {".par", ".var", ".int"}) {
    EXPECT_FALSE(std::ifstream(dir.path() + "/ch3f" + ext).good()) << ext;
  }
}

}  // namespace

namespace {

// Water with one O-H bond 0.001 angstrom longer keeps its C2 within the
// tolerance, and its list is the symmetric molecule's: b-type lines only,
// with ortho and para weights on the b axis (1_01 GUP 9, 1_11 GUP 3), even
// for a dipole given in the file's axes with a component along a. Without
// the symmetry, that component gives a-type lines.
TEST(SpectrumCli, AGeometryAHairOffItsSymmetryGetsTheSymmetricList) {
  const ScratchDir dir;
  const std::string off = dir.write("off.xyz",
                                    "3\nwater, one bond 0.001 longer\n"
                                    "O 0 0 0.118941\nH 0 0.756981 -0.475764\n"
                                    "H 0 -0.755981 -0.475764\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--spectrum", "--jmax", "4", off},
        std::vector<std::string>{"--spectrum", "--jmax", "4", "--dipole-xyz", "0,0.1,1.8", off}}) {
    const Outcome run = rotconst(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
      const int ka_up = std::stoi(line.substr(57, 2));
      const int ka_low = std::stoi(line.substr(69, 2));
      EXPECT_EQ((ka_up - ka_low) % 2 != 0, true) << "b-type only: " << line;
      if (line.substr(55, 6) == " 1 0 1" && line.substr(67, 6) == " 0 0 0") {
        ADD_FAILURE() << "1_01 <- 0_00 is a-type: " << line;
      }
      if (line.substr(55, 6) == " 1 1 1" && line.substr(67, 6) == " 0 0 0") {
        EXPECT_EQ(line.substr(41, 3), "  3") << line;
      }
      if (line.substr(55, 6) == " 2 1 2" && line.substr(67, 6) == " 1 0 1") {
        EXPECT_EQ(line.substr(41, 3), " 15") << line;
      }
    }
  }
  const Outcome plain = rotconst(
      {"--spectrum", "--jmax", "4", "--spin-weights", "none", "--dipole-xyz", "0,0.1,1.8", off});
  EXPECT_THAT(plain.out, ::testing::HasSubstr(" 1 0 1       0 0 0"));
}

// A dipole component the symmetry forbids joins levels of different spin
// species, which no line joins: H2CO's C2 is along a, its ortho levels
// have Ka odd, and a b-type line changes the parity of Ka. Given along b
// as well, the list is the a-type one.
TEST(SpectrumCli, AForbiddenComponentJoinsNoSpinSpecies) {
  const ScratchDir dir;
  const std::string h2co = dir.write("h2co.xyz",
                                     "4\nformaldehyde\nC 0 0 0\nO 0 0 1.205\n"
                                     "H 0 0.943 -0.587\nH 0 -0.943 -0.587\n");
  const Outcome a = rotconst({"--spectrum", "--jmax", "10", "--dipole", "1,0,0", h2co});
  const Outcome ab = rotconst({"--spectrum", "--jmax", "10", "--dipole", "1,0.5,0", h2co});
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_NE(a.out, "");
  EXPECT_EQ(ab.out, a.out);
}

}  // namespace
