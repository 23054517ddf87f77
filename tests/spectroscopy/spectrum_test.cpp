// The rigid-rotor spectrum against closed forms and selection rules.
#include "rotor/spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "rotor/catalog.h"
#include "rotor/partition.h"
#include "rotor/worker_pool.h"
#include "water_constants.h"

namespace {

using test_spectra::water;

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

// The J of the list are worked on in units on the pool's threads: any
// number of threads, or a lent pool, gives the list of one thread, to the
// bit.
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

}  // namespace
