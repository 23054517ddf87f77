// The rotational partition function, summed over every level.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "rotor/error.h"
#include "rotor/levels.h"
#include "rotor/partition.h"
#include "rotor/spectrum.h"
#include "rotor/threads/jobs.h"
#include "rotor/worker_pool.h"

namespace rotor {
namespace {

constexpr double relative_tolerance = 1e-12;

// One J: (2J + 1) sum g exp(-E / kT) over its levels, the most that sum
// could be with every level of the largest weight, and its lowest level.
struct Shell {
  double sum = 0.0;
  double bound = 0.0;
  double lowest = 0.0;
};

Shell shell_of(const double* abc, std::int32_t j, double kt, bool linear, const LevelWeights& w,
               double e0) {
  const double degeneracy = 2.0 * j + 1;
  const double most = w.largest();
  Shell shell;
  if (linear) {
    shell.lowest = abc[1] * j * (j + 1.0) - e0;
    const double boltzmann = std::exp(-shell.lowest / kt);
    shell.sum = degeneracy * w.of(j, 0, 0) * boltzmann;
    shell.bound = degeneracy * most * boltzmann;
    return shell;
  }
  const LevelsOfJ levels = rotor_levels(abc, j, false);
  shell.lowest = levels.energy[0] - e0;
  for (std::int32_t i = 0; i < 2 * j + 1; ++i) {
    const double e = levels.energy[static_cast<std::size_t>(i)] - e0;
    const RotorLevel l = level_label(j, i);
    const double boltzmann = std::exp(-e / kt);
    shell.lowest = std::min(shell.lowest, e);
    shell.sum += degeneracy * w.of(j, l.ka, l.kc) * boltzmann;
    shell.bound += degeneracy * most * boltzmann;
  }
  return shell;
}

}  // namespace

double lowest_level(const double* abc, const LevelWeights& weights) {
  if (weights.uniform()) {
    return 0.0;
  }
  const bool linear = std::isinf(abc[0]);
  // No level of J lies below C J(J + 1), so past the J where that passes
  // the lowest found, none can be lower.
  double best = INFINITY;
  for (std::int32_t j = 0; abc[2] * j * (j + 1.0) <= best; ++j) {
    if (j > spectrum_jmax_limit) {
      throw Error("no rotational level is allowed by the nuclear spin statistics");
    }
    if (linear) {
      if (weights.of(j, 0, 0) > 0) {
        best = std::min(best, abc[1] * j * (j + 1.0));
      }
      continue;
    }
    const LevelsOfJ levels = rotor_levels(abc, j, false);
    for (std::int32_t i = 0; i < 2 * j + 1; ++i) {
      const RotorLevel l = level_label(j, i);
      if (weights.of(j, l.ka, l.kc) > 0) {
        best = std::min(best, levels.energy[static_cast<std::size_t>(i)]);
      }
    }
  }
  return best;
}

namespace {

// The sum over the levels, J by J, for kT in MHz.
double summed(const double* abc, double kt, int threads, WorkerPool* pool,
              const Interrupt& interrupt, const LevelWeights& weights, double e0) {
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
  // J by J until a whole shell adds less than 1e-12 of the sum, and every
  // later one less still: past the J whose lowest level lies above kT,
  // shells only shrink. A catalog's intensities, to four decimals of their
  // logarithm, would not change for a thousand times that. With threads,
  // the shells of a batch of J are found at once and then added in J order,
  // so the sum has the same bits for any thread count.
  detail::PoolLease lease(pool, thread_count(threads));
  const int workers = lease.threads();
  const std::int32_t batch = workers == 1 ? 1 : 8 * workers;
  std::vector<Shell> shells(static_cast<std::size_t>(batch));
  detail::Failures failures(workers);
  double q = 0.0;
  for (std::int32_t first = 0;; first += batch) {
    check_interrupt(interrupt);
    if (workers == 1) {
      shells[0] = shell_of(abc, first, kt, linear, weights, e0);
    } else {
      detail::on_all_threads(lease, failures, [&](int t) {
        for (std::int32_t k = t; k < batch; k += workers) {
          shells[static_cast<std::size_t>(k)] = shell_of(abc, first + k, kt, linear, weights, e0);
        }
      });
    }
    for (const Shell& shell : shells) {
      q += shell.sum;
      if (shell.lowest > kt && shell.bound <= q * relative_tolerance) {
        return q;
      }
    }
  }
}

// The high-temperature expansion. With x_g = h B_g / kT, the rigid rotor's
// Q = N(x) exp(L1 + L2 + L3 + ...), N the classical sqrt(pi / (xa xb xc))
// (1 / x for a linear rotor), each L_n homogeneous of degree n in x, up to
// terms of order exp(-pi^2 / 4x) (J. K. G. Watson, Mol. Phys. 65, 1377
// (1988); R. S. McDowell, J. Chem. Phys. 88, 356 (1988) and 93, 2801
// (1990)). L1 is (1/12) [2 (xa + xb + xc) - (xa xb / xc + xb xc / xa +
// xc xa / xb)] (x / 3 for a linear rotor; x / 4 for a spherical top, whose
// series ends there). L2 to L4 are found, not tabulated: homogeneity makes
// L_n(s x) = s^n L_n(x), so sums over the levels at three temperatures low
// enough for the sums to be short (x scaled up by s, s / sqrt 2 and s / 2 to
// an expansion parameter of reference_eta) fix them, and the part of the
// series they leave out bounds the error.
constexpr double reference_eta = 0.02;
// Below this scale the sum at the temperature itself is as short.
constexpr double least_scale = 4.0;
// The most the expansion may be off, relative, to be used: the sum's own
// tolerance, which a catalog's four decimals of LGINT never see.
constexpr double expansion_tolerance = 1e-11;

// ln N(x) and L1(x) for the rotor of constants `abc` (MHz) at kT (MHz).
void classical_and_first(const double* abc, double kt, double& log_n, double& l1) {
  if (std::isinf(abc[0])) {
    const double x = abc[1] / kt;
    log_n = -std::log(x);
    l1 = x / 3;
    return;
  }
  const double a = abc[0] / kt;
  const double b = abc[1] / kt;
  const double c = abc[2] / kt;
  log_n = 0.5 * (std::log(std::numbers::pi) - std::log(a) - std::log(b) - std::log(c));
  l1 = (2 * (a + b + c) - (a * b / c + b * c / a + c * a / b)) / 12;
}

// The expansion parameter at kT (MHz): the largest of the x and of the
// ratios xa xb / xc that L1 holds.
double expansion_parameter(const double* abc, double kt) {
  if (std::isinf(abc[0])) {
    return abc[1] / kt;
  }
  const double a = abc[0] / kt;
  const double b = abc[1] / kt;
  const double c = abc[2] / kt;
  return std::max({a, b, c, a * b / c, b * c / a, c * a / b});
}

// The fit temperatures' parameters, as fractions u of the largest scale.
constexpr double fit_u[3] = {1.0, 1.0 / std::numbers::sqrt2, 0.5};

// c2 to c4 of g(u) = c2 u^2 + c3 u^3 + c4 u^4, c_n = L_n(x) scale^n, and
// how much an error of 1 in each g moves each c_n.
struct SeriesFit {
  double c[3];
  double spread[3];
};

// The fit through the three values g[k] = g(fit_u[k]): a 3 x 3 solve by
// Cramer's rule, and the weights that take g to c_n.
SeriesFit solve_fit(const double (&g)[3]) {
  double m[3][3];
  for (int k = 0; k < 3; ++k) {
    m[k][0] = fit_u[k] * fit_u[k];
    m[k][1] = m[k][0] * fit_u[k];
    m[k][2] = m[k][1] * fit_u[k];
  }
  const auto det = [](const double(&x)[3][3]) {
    return x[0][0] * (x[1][1] * x[2][2] - x[1][2] * x[2][1]) -
           x[0][1] * (x[1][0] * x[2][2] - x[1][2] * x[2][0]) +
           x[0][2] * (x[1][0] * x[2][1] - x[1][1] * x[2][0]);
  };
  const double d = det(m);
  SeriesFit fit;
  for (int n = 0; n < 3; ++n) {
    double with[3][3];
    std::copy(&m[0][0], &m[0][0] + 9, &with[0][0]);
    for (int k = 0; k < 3; ++k) {
      with[k][n] = g[k];
    }
    fit.c[n] = det(with) / d;
    fit.spread[n] = 0;
    for (int k = 0; k < 3; ++k) {
      std::copy(&m[0][0], &m[0][0] + 9, &with[0][0]);
      for (int r = 0; r < 3; ++r) {
        with[r][n] = r == k ? 1.0 : 0.0;
      }
      fit.spread[n] += std::fabs(det(with) / d);
    }
  }
  return fit;
}

// ln(Q / N) - L1 summed over the levels at x scaled by scale * u, for the
// three u of the fit, and the series fitted through them.
SeriesFit fit_series(const double* abc, double kt, double scale, int threads, WorkerPool* pool,
                     const Interrupt& interrupt) {
  double g[3];
  for (int k = 0; k < 3; ++k) {
    const double s = scale * fit_u[k];
    const double scaled[3] = {abc[0] * s, abc[1] * s, abc[2] * s};
    const double q = summed(scaled, kt, threads, pool, interrupt, LevelWeights(), 0.0);
    double log_n = 0;
    double l1 = 0;
    classical_and_first(scaled, kt, log_n, l1);
    g[k] = std::log(q) - log_n - l1;
  }
  return solve_fit(g);
}

// Q from the fitted series at kT itself, and the bound on its relative
// error; with weights that are not uniform, the weighted Q.
PartitionEstimate expanded(const double* abc, double kt, double scale, const SeriesFit& fit,
                           const LevelWeights& weights, double e0) {
  double log_n = 0;
  double l1 = 0;
  classical_and_first(abc, kt, log_n, l1);
  const double* c = fit.c;
  const double* spread = fit.spread;
  const double tail = c[0] / (scale * scale) + c[1] / (scale * scale * scale) +
                      c[2] / (scale * scale * scale * scale);
  // The terms left out of the fit, at the fit's temperatures, are taken
  // as large as the last one kept, and the rounding of the sums as 1e-13:
  // carried to the temperature, they shrink by scale^2 at least.
  const double left_out = std::fabs(c[2]) + 1e-13;
  double bound = left_out * (spread[0] / (scale * scale) + spread[1] / (scale * scale * scale) +
                             spread[2] / (scale * scale * scale * scale));
  double q = std::exp(log_n + l1 + tail);
  if (!weights.uniform()) {
    // The weighted sum tends to the mean weight times the unweighted one;
    // the species differ by the traces of the rotations, of order
    // exp(-theta^2 / 4x) for a rotation by theta, x of its axis at most
    // the largest x. Taken a thousand times that, over every rotation.
    const double largest_x = std::isinf(abc[0]) ? abc[1] / kt : abc[0] / kt;
    bound += weights.twisted_bound(largest_x);
    q *= weights.mean() * std::exp(e0 / kt);
  }
  PartitionEstimate out;
  out.q = q;
  out.expansion = true;
  out.bound = bound;
  return out;
}

}  // namespace

PartitionEstimate partition_estimate(const double* abc, double temperature, int threads,
                                     WorkerPool* pool, const Interrupt& interrupt,
                                     const LevelWeights& weights) {
  const double e0 = lowest_level(abc, weights);
  // kT in MHz.
  const double kt = temperature / second_radiation_constant * mhz_per_wavenumber;
  const double scale = reference_eta / expansion_parameter(abc, kt);
  if (scale >= least_scale && std::isfinite(scale)) {
    const SeriesFit fit = fit_series(abc, kt, scale, threads, pool, interrupt);
    const PartitionEstimate series = expanded(abc, kt, scale, fit, weights, e0);
    if (series.bound <= expansion_tolerance && std::isfinite(series.q)) {
      return series;
    }
  }
  PartitionEstimate out;  // the sum, with no bound to give
  out.q = summed(abc, kt, threads, pool, interrupt, weights, e0);
  return out;
}

double partition_function(const double* abc, double temperature, int threads, WorkerPool* pool,
                          const Interrupt& interrupt, const LevelWeights& weights) {
  return partition_estimate(abc, temperature, threads, pool, interrupt, weights).q;
}

}  // namespace rotor
