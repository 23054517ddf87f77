// Quantum-chemistry outputs through the program: the quartic constants of a
// Hessian, a Hessian from a second file, and their errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/run_rotconst.h"
#include "qc/orca_hess_text.h"

namespace {

using ::testing::HasSubstr;

const std::string fixtures = FIXTURES;
// Water optimised by xtb 6.5.1 (GFN2), and the Hessian it wrote beside it.
const std::string water_xyz = fixtures + "/qc/water_xtbopt.xyz";
const std::string water_hessian = fixtures + "/qc/water_xtb.hessian";

// The NAME=VALUE pairs of the line of --distortion-constants that starts
// with `head` ("A", "S").
std::map<std::string, double> reduction(const std::string& out, const std::string& head) {
  std::map<std::string, double> values;
  for (const std::string& line : lines_of(out)) {
    if (line.rfind(head + " ", 0) != 0) {
      continue;
    }
    std::istringstream pairs(line.substr(head.size() + 1));
    for (std::string pair; std::getline(pairs, pair, ',');) {
      const std::size_t eq = pair.find('=');
      values[pair.substr(0, eq)] = std::stod(pair.substr(eq + 1));
    }
  }
  return values;
}

std::vector<double> wavenumbers(const std::string& out) {
  std::vector<double> omega;
  for (const std::string& line : lines_of(out)) {
    if (line.rfind("omega", 0) == 0) {
      omega.push_back(std::stod(line.substr(9)));
    }
  }
  return omega;
}

struct Geometry {
  std::vector<std::string> symbols;
  std::vector<double> xyz;  // angstrom
};

Geometry read_xyz(const std::string& path) {
  std::ifstream in(path);
  Geometry g;
  std::size_t n = 0;
  std::string title;
  in >> n;
  std::getline(in, title);
  std::getline(in, title);
  for (std::size_t k = 0; k < n; ++k) {
    std::string s;
    double x, y, z;
    in >> s >> x >> y >> z;
    g.symbols.push_back(s);
    g.xyz.insert(g.xyz.end(), {x, y, z});
  }
  return g;
}

std::vector<double> read_hessian(const std::string& path) {
  std::ifstream in(path);
  std::string word;
  in >> word;  // $hessian
  std::vector<double> h;
  for (double v; in >> v;) {
    h.push_back(v);
  }
  return h;
}

using Rotation = std::array<double, 9>;

// A rotation by `angle` about the unit vector (x, y, z) (Rodrigues).
Rotation rotation(double x, double y, double z, double angle) {
  const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  return {t * x * x + c,     t * x * y - s * z, t * x * z + s * y, t * x * y + s * z, t * y * y + c,
          t * y * z - s * x, t * x * z - s * y, t * y * z + s * x, t * z * z + c};
}

// An ORCA .hess of the geometry and Hessian turned by `r` and shifted by
// `shift` angstrom, atom `moved` (from 0) displaced by `by` angstrom along x.
std::string orca_hess(const Geometry& g, const std::vector<double>& h, const Rotation& r,
                      double shift, std::size_t moved = 0, double by = 0) {
  const std::size_t n = g.symbols.size(), dim = 3 * n;
  constexpr double bohr = 0.529177210903;  // angstrom, CODATA 2018
  // (R H R^T) of the 3 x 3 block of atoms i / 3 and j / 3.
  const auto turned = [&](std::size_t i, std::size_t j) {
    double sum = 0;
    for (std::size_t p = 0; p < 3; ++p) {
      for (std::size_t q = 0; q < 3; ++q) {
        sum += r[3 * (i % 3) + p] * h[(i - i % 3 + p) * dim + (j - j % 3 + q)] * r[3 * (j % 3) + q];
      }
    }
    return sum;
  };
  std::string s =
      "\n$orca_hessian_file\n\n$act_atom\n  0\n\n" + hessian_section(dim, 5, "%19.10E", turned);
  char text[64];
  s += "$atoms\n" + std::to_string(n) + "\n";
  for (std::size_t k = 0; k < n; ++k) {
    const double* x = &g.xyz[3 * k];
    s += " " + g.symbols[k] + "     1.00000";
    for (std::size_t a = 0; a < 3; ++a) {
      double v = shift + (k == moved && a == 0 ? by : 0);
      for (std::size_t b = 0; b < 3; ++b) {
        v += r[3 * a + b] * x[b];
      }
      std::snprintf(text, sizeof text, " %20.12f", v / bohr);
      s += text;
    }
    s += "\n";
  }
  return s + "\n$end\n";
}

class QcCli : public ScratchTest {};

TEST_F(QcCli, WaterFromItsXtbHessian) {
  const Outcome run = rotconst({"--distortion-constants", "--hessian", water_hessian, water_xyz});
  ASSERT_EQ(run.status, 0) << run.err;
  // xtb's own wavenumbers, from its output: 3653.50, 3645.03, 1539.08. It
  // weighs the Hessian with average masses, rotconst with each element's
  // most abundant isotope, which moves the O-H modes by some 0.2 cm-1.
  const std::vector<double> omega = wavenumbers(run.out);
  ASSERT_EQ(omega.size(), 3u);
  EXPECT_NEAR(omega[0], 3653.50, 0.5);
  EXPECT_NEAR(omega[1], 3645.03, 0.5);
  EXPECT_NEAR(omega[2], 1539.08, 0.5);
  // A planar molecule's constants obey Dowling's relation,
  // 4C dJ' - (B - C) DJK - 2(2A + B + C) dJ + 2(B - C) dK = 0, with the
  // constants of the same geometry; to the 10 digits written.
  const std::map<std::string, double> a = reduction(run.out, "A");
  ASSERT_EQ(a.size(), 5u);
  const Outcome mhz = rotconst({"-u", "MHz", water_xyz});
  std::istringstream line(mhz.out);
  double ca, cb, cc;
  line >> ca >> cb >> cc;
  const double dowling = 4 * cc * a.at("DJ") - (cb - cc) * a.at("DJK") -
                         2 * (2 * ca + cb + cc) * a.at("dJ") + 2 * (cb - cc) * a.at("dK");
  EXPECT_LT(std::fabs(dowling), 1e-6 * 2 * (2 * ca + cb + cc) * a.at("dJ"));
  // The S constants are those of the same Hamiltonian: d1 = -dJ (Watson).
  EXPECT_NEAR(reduction(run.out, "S").at("d1"), -a.at("dJ"), 1e-6 * a.at("dJ"));
}

// The Hessian of another file in other axes is turned onto FILE's; a file
// of its own geometry gives the same constants wherever it stands.
TEST_F(QcCli, AHessianInOtherAxesGivesTheSameConstants) {
  const Geometry g = read_xyz(water_xyz);
  const std::vector<double> h = read_hessian(water_hessian);
  ASSERT_EQ(h.size(), 81u);
  const double norm = std::sqrt(14.0);
  const std::string turned =
      write("turned.hess", orca_hess(g, h, rotation(1 / norm, 2 / norm, 3 / norm, 1.1), 0.7));
  const Outcome own = rotconst({"--distortion-constants", "--hessian", water_hessian, water_xyz});
  const Outcome paired = rotconst({"--distortion-constants", "--hessian", turned, water_xyz});
  const Outcome alone = rotconst({"--distortion-constants", turned});
  ASSERT_EQ(paired.status, 0) << paired.err;
  ASSERT_EQ(alone.status, 0) << alone.err;
  for (const char* head : {"A", "S"}) {
    for (const auto& [name, value] : reduction(own.out, head)) {
      // The .hess holds its numbers to 11 digits and bohr to 12 decimals.
      EXPECT_NEAR(reduction(paired.out, head).at(name), value, 1e-7 * std::fabs(value)) << name;
      EXPECT_NEAR(reduction(alone.out, head).at(name), value, 1e-7 * std::fabs(value)) << name;
    }
  }
  // Atom 2 a thousandth of an angstrom off is no longer FILE's geometry.
  const std::string off = write("off.hess", orca_hess(g, h, rotation(0, 0, 1, 0.3), 0.0, 1, 1e-3));
  const Outcome refused = rotconst({"--distortion-constants", "--hessian", off, water_xyz});
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.err, HasSubstr("atom 2 lies"));
}

TEST_F(QcCli, AutoFeedsTheLevelsAsTypedConstantsDo) {
  const Outcome constants =
      rotconst({"--distortion-constants", "--hessian", water_hessian, water_xyz});
  const std::string typed = lines_of(constants.out).at(4).substr(2);  // after "S "
  const Outcome from_hessian =
      rotconst({"--spectrum", "--jmax", "6", "--distortion", "auto", "--reduction", "S",
                "--hessian", water_hessian, water_xyz});
  const Outcome from_typed =
      rotconst({"--spectrum", "--jmax", "6", "--distortion", typed, water_xyz});
  ASSERT_EQ(from_hessian.status, 0) << from_hessian.err;
  ASSERT_FALSE(from_hessian.out.empty());
  // The constants typed are the printed ones, to 10 digits: up to 1e-4 kHz
  // of water's DK of 1e6 kHz, times [J(J+1)]^2 = 1764 at J = 6, some 2e-4
  // MHz a constant. The lines are the same, their frequencies within 2e-3
  // MHz, and all else the same to the byte.
  const std::vector<std::string> a = lines_of(from_hessian.out);
  const std::vector<std::string> b = lines_of(from_typed.out);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t k = 0; k < a.size(); ++k) {
    EXPECT_NEAR(std::stod(a[k].substr(0, 13)), std::stod(b[k].substr(0, 13)), 2e-3) << a[k];
    EXPECT_EQ(a[k].substr(21), b[k].substr(21)) << a[k];
  }
  // A typed constant wins over the Hessian's.
  const Outcome over = rotconst({"--spectrum", "--jmax", "6", "--distortion", "auto,DK=0",
                                 "--hessian", water_hessian, water_xyz});
  EXPECT_EQ(over.status, 0) << over.err;
  EXPECT_NE(over.out, from_hessian.out);
}

TEST_F(QcCli, ErrorsOfTheHessianOptions) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"--spectrum", "--distortion", "auto", water_xyz},
       2,
       "holds no Hessian: give one with --hessian"},
      {{"--format", "molden", water_xyz}, 2, "format must be xyz, gaussian"},
      {{"--spectrum", "--distortion", "DK=1", "--reduction", "S", water_xyz},
       2,
       "--reduction needs --distortion auto"},
      {{"--hessian", water_hessian, water_xyz}, 2, "--hessian needs --distortion auto"},
      {{"--distortion-constants", "-a", water_xyz}, 2, "not with --all-frames"},
      {{"--distortion-constants", "--spectrum", water_xyz}, 2, "--distortion-constants excludes"},
      {{water_hessian}, 1, "holds a Hessian and no geometry"},
      {{"--distortion-constants", "--hessian", fixtures + "/hcn.xyz", water_xyz},
       1,
       "holds no Hessian that rotconst reads"},
      {{"--distortion-constants", "--hessian", water_hessian, fixtures + "/ch4.xyz"},
       1,
       "its Hessian is of 3 atoms"},
  };
  for (const auto& c : cases) {
    const Outcome run = rotconst(c.args);
    EXPECT_EQ(run.status, c.status) << c.args.front() << ": " << run.err;
    EXPECT_THAT(run.err, HasSubstr(c.message)) << c.args.front();
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
