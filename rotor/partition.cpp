// The rotational partition function, summed over every level.
#include <algorithm>
#include <cmath>
#include <string>

#include "rotor/error.h"
#include "rotor/spectrum.h"

namespace rotor {
namespace {

// Second radiation constant hc/k in cm K (CODATA 2018).
constexpr double second_radiation_constant = 1.438776877;
constexpr double relative_tolerance = 1e-12;

}  // namespace

double partition_function(const double* abc, double temperature) {
  // kT in MHz.
  const double kt = temperature / second_radiation_constant * mhz_per_wavenumber;
  const bool linear = std::isinf(abc[0]);
  // Shells shrink only past the J whose levels reach about 28 kT; no level
  // of J lies above the diagonal (B + C)/2 J(J+1) of K = 0. Beyond this J the
  // sum costs minutes: the molecule is too large, or the temperature too
  // high, for a list from its levels.
  constexpr double most_j = 2000;
  const double needed = std::sqrt(28 * kt / ((abc[1] + abc[2]) / 2));
  if (!(needed <= most_j)) {
    throw Error("the partition function would need levels up to J = " +
                std::to_string(static_cast<long long>(std::min(needed, 1e15))) +
                ", beyond 2000: the molecule is too large or the temperature too high");
  }
  double q = 0.0;
  // J by J until a whole shell adds less than 1e-12 of the sum, and every
  // later one less still: past the J whose lowest level lies above kT,
  // shells only shrink. A catalog's intensities, to four decimals of their
  // logarithm, would not change for a thousand times that.
  for (std::int32_t j = 0;; ++j) {
    const double degeneracy = 2.0 * j + 1;
    double shell = 0.0;
    double lowest = 0.0;
    if (linear) {
      lowest = abc[1] * j * (j + 1.0);
      shell = degeneracy * std::exp(-lowest / kt);
    } else {
      const LevelsOfJ levels = rotor_levels(abc, j, false);
      lowest = levels.energy[0];
      for (const double e : levels.energy) {
        lowest = std::min(lowest, e);
        shell += degeneracy * std::exp(-e / kt);
      }
    }
    q += shell;
    if (lowest > kt && shell <= q * relative_tolerance) {
      return q;
    }
  }
}

}  // namespace rotor
