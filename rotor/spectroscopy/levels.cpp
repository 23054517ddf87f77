// Rigid-rotor levels from the four Wang blocks of each J.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "rotor/error.h"
#include "rotor/levels.h"
#include "rotor/physics/lapack.h"
#include "rotor/spectroscopy/wang_blocks.h"

namespace rotor {
namespace {

// The Wang blocks: E+ (K = 0, 2, 4, ...; the K = 0 to 2 element times
// sqrt 2), E- (K = 2, 4, ...), O+ and O- (K = 1, 3, ...; the K = 1
// diagonal plus or minus (B - C)/4 J(J+1)). Basis functions (|K> +- |-K>)/sqrt 2.
enum Block { e_plus, e_minus, o_plus, o_minus };

// The block that holds the species (Ka, Kc parities) in J (R. N. Zare,
// Angular Momentum, Wiley 1988, Table 6.4).
Block block_of(std::int32_t j, bool ka_odd, bool kc_odd) {
  const bool even_j = j % 2 == 0;
  if (!ka_odd) {
    return kc_odd == even_j ? e_minus : e_plus;
  }
  return kc_odd == even_j ? o_plus : o_minus;
}

std::int32_t first_k(Block b) {
  return b == e_plus ? 0 : b == e_minus ? 2 : 1;
}

// The levels of each Wang block of J, in order of tau.
void block_labels(std::int32_t j, std::vector<std::int32_t>* labels) {
  for (std::int32_t i = 0; i < 2 * j + 1; ++i) {
    const RotorLevel l = level_label(j, i);
    labels[block_of(j, l.ka % 2 == 1, l.kc % 2 == 1)].push_back(i);
  }
}

// Writes the eigenvector v (n components in the Wang functions of `block`)
// of level `level` into out.vectors in |J K>: (|K> +- |-K>) / sqrt 2.
void put_vector(LevelsOfJ& out, std::size_t level, Block block, const double* v, int n) {
  const std::int32_t j = out.j;
  const auto size = static_cast<std::size_t>(2 * j + 1);
  double* column = out.vectors.data() + level * size;
  const bool minus = block == e_minus || block == o_minus;
  for (int row = 0; row < n; ++row) {
    const std::int32_t k = first_k(block) + 2 * row;
    if (k == 0) {
      column[static_cast<std::size_t>(j)] = v[row];
      continue;
    }
    const double half = v[row] / std::sqrt(2.0);
    column[static_cast<std::size_t>(j + k)] = half;
    column[static_cast<std::size_t>(j - k)] = minus ? -half : half;
  }
}

// The elements <K'|H|K> of the distorted rotor in |J K>, MHz, for K' - K =
// 0, 2, 4 or 6 (0 otherwise), with X = J(J+1) and
// f(K) = sqrt{[X - K(K+1)] [X - (K+1)(K+2)]}; constants in MHz.
struct Elements {
  double a, b, c;
  double dj, djk, dk, sj, sk;           // quartic, MHz
  double hj, hjk, hkj, hk, p1, p2, p3;  // sextic, MHz
  bool s_reduced;
  double x;

  double f(double k) const { return std::sqrt((x - k * (k + 1)) * (x - (k + 1) * (k + 2))); }

  double at(std::int32_t k1, std::int32_t k2) const {
    const std::int32_t lo = std::min(k1, k2);
    const std::int32_t step = std::max(k1, k2) - lo;
    const double k = lo;
    const double x2 = x * x;
    switch (step) {
      case 0: {
        const double k2sq = k * k;
        return (b + c) / 2 * (x - k2sq) + a * k2sq - dj * x2 - djk * x * k2sq - dk * k2sq * k2sq +
               hj * x2 * x + hjk * x2 * k2sq + hkj * x * k2sq * k2sq + hk * k2sq * k2sq * k2sq;
      }
      case 2: {
        if (s_reduced) {
          return ((b - c) / 4 + sj * x + p1 * x2) * f(k);
        }
        const double up = (k + 2) * (k + 2);
        const double sq = (up + k * k) / 2;
        const double quad = (up * up + k * k * k * k) / 2;
        return ((b - c) / 4 - sj * x - sk * sq + p1 * x2 + p2 * x * sq + p3 * quad) * f(k);
      }
      case 4:
        return s_reduced ? (sk + p2 * x) * f(k) * f(k + 2) : 0.0;
      case 6:
        return s_reduced ? p3 * f(k) * f(k + 2) * f(k + 4) : 0.0;
      default:
        return 0.0;
    }
  }
};

// The matrix elements of J in |J K>, the distortion constants in MHz (kHz
// and Hz to MHz, as the files for SPCAT write them).
Elements elements_of(const double* abc, std::int32_t j, const Distortion& d) {
  const bool s_reduced = d.reduction == Reduction::s;
  constexpr double khz = 1e3;
  constexpr double hz = 1e6;
  return Elements{abc[0],
                  abc[1],
                  abc[2],
                  d.dj / khz,
                  d.djk / khz,
                  d.dk / khz,
                  (s_reduced ? d.d1() : d.delta_j()) / khz,
                  (s_reduced ? d.d2() : d.delta_k()) / khz,
                  d.hj / hz,
                  d.hjk / hz,
                  d.hkj / hz,
                  d.hk / hz,
                  (s_reduced ? d.h1() : d.phi_j()) / hz,
                  (s_reduced ? d.h2() : d.phi_jk()) / hz,
                  (s_reduced ? d.h3() : d.phi_k()) / hz,
                  s_reduced,
                  static_cast<double>(j) * (j + 1)};
}

// A Wang block of n functions in LAPACK's upper band storage, kd bands
// above the diagonal: the |J K> elements with those that join K to -K'
// folded in.
void band_of(const Elements& h, Block block, int n, int kd, std::vector<double>& ab) {
  const int ldab = kd + 1;
  const double sign = block == e_minus || block == o_minus ? -1.0 : 1.0;
  ab.assign(static_cast<std::size_t>(ldab) * static_cast<std::size_t>(n), 0.0);
  for (int col = 0; col < n; ++col) {
    for (int row = std::max(0, col - kd); row <= col; ++row) {
      const std::int32_t k1 = first_k(block) + 2 * row;
      const std::int32_t k2 = first_k(block) + 2 * col;
      double v = 0;
      if (k1 == 0 && k2 == 0) {
        v = h.at(0, 0);
      } else if (k1 == 0 || k2 == 0) {
        v = std::sqrt(2.0) * h.at(k1, k2);
      } else {
        v = h.at(k1, k2) + sign * h.at(k1, -k2);
      }
      ab[static_cast<std::size_t>(kd + row - col + col * ldab)] = v;
    }
  }
}

}  // namespace

namespace {

// The levels of a Wang block of the distorted rotor, by LAPACK's dsbev on
// its band.
void distorted_block(const double* abc, const Distortion& distortion, Block block, LevelsOfJ& out) {
  const std::int32_t j = out.j;
  const bool vectors = !out.vectors.empty();
  const Elements h = elements_of(abc, j, distortion);
  std::vector<std::int32_t> labels[4];
  block_labels(j, labels);
  const auto n = static_cast<int>(labels[block].size());
  if (n == 0) {
    return;
  }
  // The band of each Wang block: K to K +- 2 for the A reduction, to K +- 6
  // for the S reduction.
  const int kd_full = distortion.reduction == Reduction::s ? 3 : 1;
  const int kd = std::min(kd_full, n - 1);
  const int ldab = kd + 1;
  std::vector<double> ab;
  band_of(h, block, n, kd, ab);
  std::vector<double> w(static_cast<std::size_t>(n), 0.0);
  std::vector<double> z(vectors ? static_cast<std::size_t>(n) * static_cast<std::size_t>(n) : 1,
                        0.0);
  std::vector<double> work(static_cast<std::size_t>(std::max(1, 3 * n - 2)), 0.0);
  const char jobz = vectors ? 'V' : 'N';
  const char uplo = 'U';
  const int ldz = vectors ? n : 1;
  int info = 0;
  dsbev_(&jobz, &uplo, &n, &kd, ab.data(), &ldab, w.data(), z.data(), &ldz, work.data(), &info, 1,
         1);
  if (info != 0) {
    throw Error("eigenvalue computation failed, dsbev info " + std::to_string(info));
  }
  for (int r = 0; r < n; ++r) {
    const double e = w[static_cast<std::size_t>(r)];
    if (!std::isfinite(e) || (j > 0 && !(e > 0.0))) {
      throw Error("the distortion constants are too large at J = " + std::to_string(j) +
                  ": a level comes out " + (std::isfinite(e) ? "at or below 0_00" : "infinite"));
    }
    const auto level = static_cast<std::size_t>(labels[block][static_cast<std::size_t>(r)]);
    out.energy[level] = e;
    if (vectors) {
      put_vector(out, level, block, z.data() + static_cast<std::size_t>(r * n), n);
    }
  }
}

// The levels of a Wang block of the rigid rotor, each block tridiagonal
// (LAPACK's dstev).
void rigid_block(const double* abc, Block block, LevelsOfJ& out) {
  const std::int32_t j = out.j;
  const bool vectors = !out.vectors.empty();
  const double a = abc[0];
  const double b = abc[1];
  const double c = abc[2];
  const double jj = static_cast<double>(j) * (j + 1);
  std::vector<std::int32_t> labels[4];
  block_labels(j, labels);
  const auto n = static_cast<int>(labels[block].size());
  if (n == 0) {
    return;
  }
  std::vector<double> d(static_cast<std::size_t>(n), 0.0);
  std::vector<double> e(static_cast<std::size_t>(n), 0.0);
  for (int r = 0; r < n; ++r) {
    const double k = first_k(block) + 2 * r;
    d[static_cast<std::size_t>(r)] = (b + c) / 2 * (jj - k * k) + a * k * k;
    if (r + 1 < n) {
      // <K+2|H|K> = (B - C)/4 sqrt{[J(J+1) - K(K+1)] [J(J+1) - (K+1)(K+2)]}
      e[static_cast<std::size_t>(r)] =
          (b - c) / 4 * std::sqrt((jj - k * (k + 1)) * (jj - (k + 1) * (k + 2)));
    }
  }
  if (block == e_plus && n > 1) {
    e[0] *= std::sqrt(2.0);
  }
  if (block == o_plus || block == o_minus) {
    d[0] += (block == o_plus ? 1 : -1) * (b - c) / 4 * jj;
  }
  const char jobz = vectors ? 'V' : 'N';
  std::vector<double> z(vectors ? static_cast<std::size_t>(n) * static_cast<std::size_t>(n) : 1,
                        0.0);
  std::vector<double> work(static_cast<std::size_t>(std::max(1, 2 * n - 2)), 0.0);
  int info = 0;
  const int ldz = vectors ? n : 1;
  dstev_(&jobz, &n, d.data(), e.data(), z.data(), &ldz, work.data(), &info, 1);
  if (info != 0) {
    throw Error("eigenvalue computation failed, dstev info " + std::to_string(info));
  }
  // Levels of one species never cross: the sorted eigenvalues take the
  // species' labels in order of tau, however close other species lie.
  for (int r = 0; r < n; ++r) {
    const auto level = static_cast<std::size_t>(labels[block][static_cast<std::size_t>(r)]);
    out.energy[level] = d[static_cast<std::size_t>(r)];
    if (vectors) {
      put_vector(out, level, block, z.data() + static_cast<std::size_t>(r * n), n);
    }
  }
}

}  // namespace

namespace detail {

LevelsOfJ empty_levels(std::int32_t j, bool vectors) {
  const auto size = static_cast<std::size_t>(2 * j + 1);
  LevelsOfJ out;
  out.j = j;
  out.energy.assign(size, 0.0);
  if (vectors) {
    out.vectors.assign(size * size, 0.0);
  }
  return out;
}

void wang_block_levels(const double* abc, const Distortion& distortion, int block, LevelsOfJ& out) {
  if (distortion.rigid()) {
    rigid_block(abc, static_cast<Block>(block), out);
  } else {
    distorted_block(abc, distortion, static_cast<Block>(block), out);
  }
}

}  // namespace detail

LevelsOfJ rotor_levels(const double* abc, std::int32_t j, bool vectors,
                       const Distortion& distortion) {
  LevelsOfJ out = detail::empty_levels(j, vectors);
  for (int block = 0; block < detail::wang_blocks; ++block) {
    detail::wang_block_levels(abc, distortion, block, out);
  }
  return out;
}

LevelsOfJ rotor_levels(const double* abc, std::int32_t j, bool vectors) {
  return rotor_levels(abc, j, vectors, Distortion{});
}

}  // namespace rotor
