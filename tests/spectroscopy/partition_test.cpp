// The partition function against its classical limit, and against a sum
// over the levels made here, with LAPACK's banded solver on the whole
// |J K> matrix of each J: no Wang blocks, no labels, none of the library's
// summing.
#include "rotor/partition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "rotor/error.h"
#include "rotor/worker_pool.h"

extern "C" void dsbev_(const char* jobz, const char* uplo, const int* n, const int* kd, double* ab,
                       const int* ldab, double* w, double* z, const int* ldz, double* work,
                       int* info);

namespace {

// (2J + 1) sum exp(-E / kT) over the levels of J, E above 0_00, in long
// double.
long double shell(const double* abc, int j, double kt) {
  if (std::isinf(abc[0])) {
    return (2 * j + 1) * std::exp(static_cast<long double>(-abc[1] * j * (j + 1.0) / kt));
  }
  const double a = abc[0];
  const double b = abc[1];
  const double c = abc[2];
  const int n = 2 * j + 1;
  const int kd = 2;
  const int ldab = kd + 1;
  const double x = j * (j + 1.0);
  // Upper band: ab[(kd + i - col) + col * ldab] for row i, column col.
  std::vector<double> ab(static_cast<std::size_t>(ldab * n), 0.0);
  for (int col = 0; col < n; ++col) {
    const int k = col - j;
    ab[static_cast<std::size_t>(kd + col * ldab)] = (b + c) / 2 * (x - k * k) + a * k * k;
    if (col >= 2) {
      const int k0 = k - 2;
      const double f = std::sqrt((x - k0 * (k0 + 1.0)) * (x - (k0 + 1.0) * (k0 + 2.0)));
      ab[static_cast<std::size_t>(col * ldab)] = (b - c) / 4 * f;
    }
  }
  std::vector<double> w(static_cast<std::size_t>(n));
  std::vector<double> work(static_cast<std::size_t>(3 * n));
  int info = 0;
  const int one = 1;
  dsbev_("N", "U", &n, &kd, ab.data(), &ldab, w.data(), nullptr, &one, work.data(), &info);
  EXPECT_EQ(info, 0);
  long double sum = 0;
  for (const double e : w) {
    sum += n * std::exp(static_cast<long double>(-e / kt));
  }
  return sum;
}

// Q summed over every J to where no level lies below 36 kT (no level of J
// lies below C J(J + 1)), the shells found on the pool's threads and added
// in J order.
double reference_q(const double* abc, double temperature, rotor::WorkerPool& pool) {
  const double kt = temperature / 1.438776877 * 29979.2458;  // MHz, CODATA 2018
  const double smallest = std::isinf(abc[0]) ? abc[1] : abc[2];
  const int last = static_cast<int>(std::sqrt(36 * kt / smallest)) + 2;
  std::vector<long double> shells(static_cast<std::size_t>(last + 1));
  const int threads = pool.reserve(rotor::usable_cpus());
  pool.run(threads, [&](int t) {
    for (int j = t; j <= last; j += threads) {
      shells[static_cast<std::size_t>(j)] = shell(abc, j, kt);
    }
  });
  long double q = 0;
  for (const long double s : shells) {
    q += s;
  }
  return static_cast<double>(q);
}

// Every shape, at the catalogs' seven temperatures and from 1 to 1000 K:
// where the expansion stands in for the sum, within 1e-10 and within its
// own bound; where its bound is too large, the sum. Both must occur.
TEST(PartitionExpansion, AgreesWithTheSumOnAGrid) {
  std::vector<std::vector<double>> rotors;
  // Linear.
  rotors.push_back({INFINITY, 5000.0, 5000.0});
  rotors.push_back({INFINITY, 20000.0, 20000.0});
  for (const double ratio : {1.01, 2.0, 10.0, 100.0}) {
    const double c = 5000.0;                                // MHz
    rotors.push_back({ratio * c, c, c});                    // prolate
    rotors.push_back({ratio * c, ratio * c, c});            // oblate
    rotors.push_back({ratio * c, (ratio + 1) / 2 * c, c});  // asymmetric, kappa 0
    rotors.push_back({ratio * c, 1.2 * c, c});              // near prolate
  }
  const double temperatures[] = {300, 225, 150,  75,   37.5,  18.75, 9.375,
                                 1.0, 3.0, 10.0, 30.0, 100.0, 600.0, 1000.0};
  const std::size_t nt = std::size(temperatures);
  rotor::WorkerPool pool;
  int expanded = 0;
  int summed = 0;
  for (std::size_t r = 0; r < rotors.size(); ++r) {
    const std::vector<double>& abc = rotors[r];
    for (std::size_t i = 0; i < nt; ++i) {
      const double t = temperatures[i];
      const rotor::PartitionEstimate e = rotor::partition_estimate(abc.data(), t);
      const double reference = reference_q(abc.data(), t, pool);
      const double error = std::fabs(e.q - reference) / reference;
      EXPECT_LE(error, 1e-10) << abc[0] << " " << abc[1] << " " << abc[2] << " at " << t;
      if (e.expansion) {
        ++expanded;
        // The bound decides, and holds, to the rounding of the two sums.
        EXPECT_LE(e.bound, 1e-11);
        EXPECT_LE(error, e.bound + 1e-12)
            << abc[0] << " " << abc[1] << " " << abc[2] << " at " << t;
      } else {
        ++summed;
      }
    }
  }
  EXPECT_GT(expanded, 20);
  EXPECT_GT(summed, 20);
}

// The bench molecule (bench/molecule30.xyz, constants in MHz as -u MHz
// prints them) at 300 K and 75 K: the expansion, within 1e-10 of the sum.
TEST(PartitionExpansion, TheBenchMolecule) {
  const double abc[3] = {396.255951, 232.867624, 187.704561};
  rotor::WorkerPool pool;
  for (const double t : {300.0, 75.0}) {
    const rotor::PartitionEstimate e = rotor::partition_estimate(abc, t);
    EXPECT_TRUE(e.expansion) << t;
    EXPECT_NEAR(e.q / reference_q(abc, t, pool), 1.0, 1e-10) << t;
  }
}

TEST(PartitionFunction, TendsToTheClassicalLimit) {
  // Q -> sqrt(pi / (A B C)) (kT/h)^{3/2}; the first correction is of order
  // (A + B + C) / kT, here 1e-3.
  const double abc[3] = {3000.0, 2000.0, 1000.0};
  for (const double t : {300.0}) {
    const double kt = t / 1.438776877 * 29979.2458;  // MHz
    const double classical = std::sqrt(M_PI / (abc[0] * abc[1] * abc[2])) * std::pow(kt, 1.5);
    EXPECT_NEAR(rotor::partition_function(abc, t) / classical, 1.0, 1e-3) << t;
  }
  // The same bits on any number of threads.
  const double one = rotor::partition_function(abc, 300, 1);
  for (const int threads : {2, 7}) {
    EXPECT_EQ(rotor::partition_function(abc, 300, threads), one) << threads;
  }
  // Linear: kT / B.
  const double linear[3] = {INFINITY, 5000.0, 5000.0};
  const double kt = 300 / 1.438776877 * 29979.2458;
  EXPECT_NEAR(rotor::partition_function(linear, 300) / (kt / 5000.0), 1.0, 1e-3);
}

TEST(PartitionFunction, RefusesASumBeyondJ2000) {
  // B + C = 0.4 MHz at 300 K would need J near 30,000, and with A = 1 THz
  // the expansion in A / kT (0.16) is no good either: minutes of work.
  const double needle[3] = {1e6, 0.2, 0.2};
  EXPECT_THROW(rotor::partition_function(needle, 300), rotor::Error);
  EXPECT_GT(rotor::partition_function(needle, 0.01), 1.0);
  // With A = 1 MHz the expansion holds, and a molecule of any size has its
  // Q: sqrt(pi / (A B C)) (kT/h)^{3/2} to the first correction, 1e-7.
  const double huge[3] = {1.0, 0.2, 0.2};
  const double kt = 300 / 1.438776877 * 29979.2458;  // MHz
  EXPECT_NEAR(rotor::partition_function(huge, 300) /
                  (std::sqrt(M_PI / (huge[0] * huge[1] * huge[2])) * std::pow(kt, 1.5)),
              1.0, 1e-6);
}

}  // namespace
