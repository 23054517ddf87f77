// Distorted levels against the whole |J K> matrix of the reduced
// Hamiltonian, built here and solved by LAPACK's dense solver: no Wang
// blocks, no folding of K onto -K.
#include "rotor/distortion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "rotor/error.h"
#include "rotor/spectrum.h"

extern "C" void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda,
                       double* w, double* work, const int* lwork, int* info);

namespace {

// The energies of J, ascending, from the sheet's matrix elements, MHz.
std::vector<double> dense_levels(const double* abc, const rotor::Distortion& d, int j) {
  const int n = 2 * j + 1;
  const double x = j * (j + 1.0);
  const double a = abc[0], b = abc[1], c = abc[2];
  const bool s = d.reduction == rotor::Reduction::s;
  const double dj = d.dj / 1e3, djk = d.djk / 1e3, dk = d.dk / 1e3;
  const double q1 = (s ? d.d1() : d.delta_j()) / 1e3, q2 = (s ? d.d2() : d.delta_k()) / 1e3;
  const double hj = d.hj / 1e6, hjk = d.hjk / 1e6, hkj = d.hkj / 1e6, hk = d.hk / 1e6;
  const double s1 = (s ? d.h1() : d.phi_j()) / 1e6, s2 = (s ? d.h2() : d.phi_jk()) / 1e6,
               s3 = (s ? d.h3() : d.phi_k()) / 1e6;
  const auto f = [&](double k) { return std::sqrt((x - k * (k + 1)) * (x - (k + 1) * (k + 2))); };
  std::vector<double> m(static_cast<std::size_t>(n * n), 0.0);
  const auto set = [&](int k1, int k2, double v) {
    m[static_cast<std::size_t>((k1 + j) + (k2 + j) * n)] = v;
    m[static_cast<std::size_t>((k2 + j) + (k1 + j) * n)] = v;
  };
  for (int k = -j; k <= j; ++k) {
    const double kk = k * k;
    set(k, k,
        (b + c) / 2 * (x - kk) + a * kk - dj * x * x - djk * x * kk - dk * kk * kk +
            hj * x * x * x + hjk * x * x * kk + hkj * x * kk * kk + hk * kk * kk * kk);
    if (k + 2 <= j) {
      const double sq = ((k + 2.0) * (k + 2) + kk) / 2;
      const double quad = (std::pow(k + 2.0, 4) + kk * kk) / 2;
      const double coupling =
          s ? (b - c) / 4 + q1 * x + s1 * x * x
            : (b - c) / 4 - q1 * x - q2 * sq + s1 * x * x + s2 * x * sq + s3 * quad;
      set(k, k + 2, coupling * f(k));
    }
    if (s && k + 4 <= j) {
      set(k, k + 4, (q2 + s2 * x) * f(k) * f(k + 2));
    }
    if (s && k + 6 <= j) {
      set(k, k + 6, s3 * f(k) * f(k + 2) * f(k + 4));
    }
  }
  std::vector<double> w(static_cast<std::size_t>(n));
  const int lwork = 3 * n + 10;
  std::vector<double> work(static_cast<std::size_t>(lwork));
  int info = 0;
  dsyev_("N", "U", &n, m.data(), &n, w.data(), work.data(), &lwork, &info);
  EXPECT_EQ(info, 0);
  return w;
}

// Constants of the size of a heavy asymmetric top's, and distortion far
// larger than real ones, so every term shows: MHz, kHz and Hz.
const double abc[3] = {9000.0, 3000.0, 2500.0};

TEST(Distortion, LevelsAreThoseOfTheWholeMatrix) {
  const rotor::Distortion a_reduced = rotor::parse_distortion(
      "DJ=2,DJK=-5,DK=30,dJ=0.4,dK=3,HJ=0.01,HJK=-0.05,HKJ=0.2,HK=1,hJ=0.004,hJK=0.02,hK=0.3");
  const rotor::Distortion s_reduced = rotor::parse_distortion(
      "DJ=2,DJK=-5,DK=30,d1=-0.4,d2=-0.1,HJ=0.01,HJK=-0.05,HKJ=0.2,HK=1,h1=0.004,h2=0.002,h3=0."
      "001");
  ASSERT_EQ(a_reduced.reduction, rotor::Reduction::a);
  ASSERT_EQ(s_reduced.reduction, rotor::Reduction::s);
  for (const rotor::Distortion& d : {a_reduced, s_reduced}) {
    for (const int j : {0, 1, 2, 3, 4, 7, 12, 25}) {
      std::vector<double> mine = rotor::rotor_levels(abc, j, false, d).energy;
      std::sort(mine.begin(), mine.end());
      const std::vector<double> dense = dense_levels(abc, d, j);
      for (std::size_t i = 0; i < mine.size(); ++i) {
        // Two solvers on one matrix: rounding of its norm, ~1e-12 relative.
        EXPECT_NEAR(mine[i], dense[i], 1e-9 * std::max(1.0, dense.back())) << j << " " << i;
      }
    }
  }
}

// Distorted eigenvectors stay orthonormal: each level's strengths to its
// partners sum to 2J + 1 for each type.
TEST(Distortion, LineStrengthsKeepTheirSumRule) {
  const rotor::Distortion d = rotor::parse_distortion("DJ=2,DK=30,d1=-0.4,d2=-0.1,h3=0.001");
  const int j = 9;
  const rotor::LevelsOfJ levels[3] = {rotor::rotor_levels(abc, j - 1, true, d),
                                      rotor::rotor_levels(abc, j, true, d),
                                      rotor::rotor_levels(abc, j + 1, true, d)};
  const auto down = rotor::line_strengths(levels[0], levels[1]);
  const auto same = rotor::line_strengths(levels[1], levels[1]);
  const auto up = rotor::line_strengths(levels[1], levels[2]);
  for (int g = 0; g < 3; ++g) {
    for (int i = 0; i < 2 * j + 1; ++i) {
      double sum = 0;
      for (int i0 = 0; i0 < 2 * j - 1; ++i0) {
        sum += down[static_cast<std::size_t>(g)][static_cast<std::size_t>(i0 + i * (2 * j - 1))];
      }
      for (int i1 = 0; i1 < 2 * j + 1; ++i1) {
        sum += same[static_cast<std::size_t>(g)][static_cast<std::size_t>(i + i1 * (2 * j + 1))];
      }
      for (int i2 = 0; i2 < 2 * j + 3; ++i2) {
        sum += up[static_cast<std::size_t>(g)][static_cast<std::size_t>(i + i2 * (2 * j + 1))];
      }
      EXPECT_NEAR(sum, 2 * j + 1, 1e-9) << g << " " << i;  // rounding of the products
    }
  }
}

// Each off-diagonal constant given by its name is read by that name alone:
// the others of its reduction, and all of the other reduction's, read 0.
TEST(Distortion, OffDiagonalConstantsReadByTheirNames) {
  using Read = double (rotor::Distortion::*)() const;
  const struct {
    const char* name;
    Read read;
  } names[] = {
      {"dJ", &rotor::Distortion::delta_j}, {"dK", &rotor::Distortion::delta_k},
      {"hJ", &rotor::Distortion::phi_j},   {"hJK", &rotor::Distortion::phi_jk},
      {"hK", &rotor::Distortion::phi_k},   {"d1", &rotor::Distortion::d1},
      {"d2", &rotor::Distortion::d2},      {"h1", &rotor::Distortion::h1},
      {"h2", &rotor::Distortion::h2},      {"h3", &rotor::Distortion::h3},
  };
  for (const auto& given : names) {
    const rotor::Distortion d = rotor::parse_distortion(std::string(given.name) + "=1.5");
    for (const auto& read : names) {
      // 1.5 is exact in a double and parsed as such, so the checks are exact.
      EXPECT_EQ((d.*read.read)(), read.read == given.read ? 1.5 : 0.0)
          << given.name << " read as " << read.name;
    }
  }
}

// A linear molecule's levels are B X - D X^2 + H X^3, X = J(J + 1): each
// line J+1 <- J is the difference of two of them.
TEST(Distortion, LinearMolecule) {
  const double ocs[3] = {INFINITY, 6081.4921, 6081.4921};  // MHz
  rotor::SpectrumOptions options;
  options.jmax = 40;
  options.dipole[1] = options.dipole[2] = 0;
  options.distortion = rotor::parse_distortion("D=1.301,H=-0.03");
  const std::vector<rotor::SpectralLine> lines = rotor::rigid_rotor_spectrum(ocs, options);
  EXPECT_EQ(lines.size(), 40u);
  for (const rotor::SpectralLine& l : lines) {
    const auto level = [&](double jj) {
      const double x = jj * (jj + 1);
      return 6081.4921 * x - 1.301e-3 * x * x - 0.03e-6 * x * x * x;
    };
    EXPECT_NEAR(l.frequency, level(l.upper.j) - level(l.lower.j), 1e-6) << l.upper.j;
  }
}

TEST(Distortion, BadListsAreRefused) {
  for (const char* text : {"", "DJ", "DJ=1,", "DJ=x", "DJ=inf", "DJ=1,DJ=2", "dJ=1,d1=2",
                           "D=1,DJ=2", "Q=1", "DJ=1;DK=2"}) {
    EXPECT_THROW(rotor::parse_distortion(text), rotor::Error) << text;
  }
  EXPECT_EQ(rotor::parse_distortion("DJ=1,HK=2").reduction, rotor::Reduction::a);
  EXPECT_EQ(rotor::parse_distortion("DJ=1,h3=2").reduction, rotor::Reduction::s);
  EXPECT_EQ(rotor::parse_distortion("H=1").reduction, rotor::Reduction::linear);
  // Constants too large for a J: a level below 0_00, named by its J.
  try {
    rotor::rotor_levels(abc, 40, false, rotor::parse_distortion("DJ=50000"));
    FAIL() << "no error";
  } catch (const rotor::Error& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("J = 40"));
  }
}

}  // namespace
