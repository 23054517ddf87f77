// The rotational partition function, summed over every level.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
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

// Past the J where the sums must end the shells have long shrunk below
// their tolerance.
constexpr std::int32_t most_shells = 8000;

// The shells found on the threads, added in J order as they come.
struct ShellSum {
  explicit ShellSum(std::size_t most) : shells(most), found(most, 0) {}

  // Shell j found: it and the found shells after it are added, up to the
  // one that ends the sum.
  void add(std::int32_t j, const Shell& shell, double kt) {
    const std::lock_guard<std::mutex> lock(mutex);
    shells[static_cast<std::size_t>(j)] = shell;
    found[static_cast<std::size_t>(j)] = 1;
    for (std::int32_t k = added; k < end.load() && found[static_cast<std::size_t>(k)] != 0;
         added = ++k) {
      const Shell& s = shells[static_cast<std::size_t>(k)];
      q += s.sum;
      if (s.lowest > kt && s.bound <= q * relative_tolerance) {
        end = k + 1;
      } else if (k + 1 == most_shells) {
        throw Error("the partition function does not converge within J = " +
                    std::to_string(most_shells));
      }
    }
  }

  bool ended() const { return added.load() >= end.load(); }

  std::mutex mutex;
  std::vector<Shell> shells;
  std::vector<char> found;
  std::atomic<std::int32_t> added{0};  // shells added to q
  double q = 0.0;
  std::atomic<std::int32_t> next{0};  // the next J to take
  std::atomic<std::int32_t> end{std::numeric_limits<std::int32_t>::max()};
};

// The next shell of one of the sums for thread t, handed to
// work(sum, j); false when every sum has ended. A sum hands out shells at
// most `ahead` past the last it has added, so that a thread held up over
// one shell keeps the others from running far past the end of its sum:
// they wait for it.
template <typename Work>
bool take_shell(std::vector<std::unique_ptr<ShellSum>>& sums, std::int32_t ahead, int t,
                Work work) {
  for (;;) {
    bool left = false;
    for (std::size_t i = 0; i < sums.size(); ++i) {
      const std::size_t k = (static_cast<std::size_t>(t) + i) % sums.size();
      ShellSum& sum = *sums[k];
      if (sum.ended()) {
        continue;
      }
      left = true;
      if (sum.next.load() >= std::min(sum.end.load(), sum.added.load() + ahead)) {
        continue;
      }
      const std::int32_t j = sum.next.fetch_add(1);
      if (j < sum.end.load() && j < most_shells) {
        work(k, j);
        return true;
      }
    }
    if (!left) {
      return false;
    }
    std::this_thread::yield();
  }
}

// The sums over the levels, J by J, for kT in MHz, of each of `rotors`
// (constants in MHz), all at once on the threads.
std::vector<double> summed(const std::vector<std::array<double, 3>>& rotors, double kt, int threads,
                           WorkerPool* pool, const Interrupt& interrupt,
                           const LevelWeights& weights, double e0) {
  std::vector<std::unique_ptr<ShellSum>> sums;
  for (const std::array<double, 3>& abc : rotors) {
    // Shells shrink only past the J whose levels reach about 28 kT; no
    // level of J lies above the diagonal (B + C)/2 J(J+1) of K = 0. Beyond
    // this J the sum costs minutes: the molecule is too large, or the
    // temperature too high, for a list from its levels.
    constexpr double most_j = 2000;
    const double needed = std::sqrt(28 * kt / ((abc[1] + abc[2]) / 2));
    if (!(needed <= most_j)) {
      throw Error("the partition function would need levels up to J = " +
                  std::to_string(static_cast<long long>(std::min(needed, 1e15))) +
                  ", beyond 2000: the molecule is too large or the temperature too high");
    }
    sums.push_back(std::make_unique<ShellSum>(static_cast<std::size_t>(most_shells)));
  }
  // J by J until a whole shell adds less than 1e-12 of the sum, and every
  // later one less still: past the J whose lowest level lies above kT,
  // shells only shrink. A catalog's intensities, to four decimals of their
  // logarithm, would not change for a thousand times that. With threads,
  // each takes the next J left of one of the sums, and the shells of each
  // are added in J order as they come, so a sum has the same bits for any
  // thread count and the threads work past the last J needed by one shell
  // each at most.
  const bool linear = std::isinf(rotors.front()[0]);
  detail::PoolLease lease(pool, thread_count(threads));
  std::mutex failing;
  std::exception_ptr error;
  const std::int32_t ahead = 4 * lease.threads();
  lease.share([&](int t) {
    try {
      while (take_shell(sums, ahead, t, [&](std::size_t k, std::int32_t j) {
        if (t == 0) {
          check_interrupt(interrupt);
        }
        sums[k]->add(j, shell_of(rotors[k].data(), j, kt, linear, weights, e0), kt);
      })) {
      }
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failing);
      error = error ? error : std::current_exception();
      for (std::unique_ptr<ShellSum>& sum : sums) {
        sum->end = 0;
      }
    }
  });
  if (error) {
    std::rethrow_exception(error);
  }
  std::vector<double> q;
  for (const std::unique_ptr<ShellSum>& sum : sums) {
    q.push_back(sum->q);
  }
  return q;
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
  std::vector<std::array<double, 3>> scaled;
  for (const double u : fit_u) {
    const double s = scale * u;
    scaled.push_back({abc[0] * s, abc[1] * s, abc[2] * s});
  }
  const std::vector<double> q = summed(scaled, kt, threads, pool, interrupt, LevelWeights(), 0.0);
  double g[3];
  for (int k = 0; k < 3; ++k) {
    double log_n = 0;
    double l1 = 0;
    classical_and_first(scaled[static_cast<std::size_t>(k)].data(), kt, log_n, l1);
    g[k] = std::log(q[static_cast<std::size_t>(k)]) - log_n - l1;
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
  out.q = summed({{abc[0], abc[1], abc[2]}}, kt, threads, pool, interrupt, weights, e0).front();
  return out;
}

double partition_function(const double* abc, double temperature, int threads, WorkerPool* pool,
                          const Interrupt& interrupt, const LevelWeights& weights) {
  return partition_estimate(abc, temperature, threads, pool, interrupt, weights).q;
}

}  // namespace rotor
