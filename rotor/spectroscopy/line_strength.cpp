// Line strengths from the eigenvectors of two J: the direction cosines in
// the symmetric-top basis through Clebsch-Gordan coefficients, and the
// change of basis as BLAS products.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "rotor/line_strength.h"
#include "rotor/physics/transposed_product.h"
#include "rotor/spectroscopy/strength_blocks.h"

namespace rotor {
namespace {

// <j1 m1; 1 mu | j M>, M = m1 + mu, for j = j1 - 1, j1 or j1 + 1 (the
// Condon-Shortley table for a vector, E. U. Condon and G. H. Shortley, The
// Theory of Atomic Spectra, 1935, Table 2 of section 3.14).
double clebsch_gordan(std::int32_t j1, std::int32_t m1, int mu, std::int32_t j) {
  const double a = j1;
  const double m = m1 + mu;
  if (std::abs(m) > j) {
    return 0.0;
  }
  if (j == j1 + 1) {
    if (mu == 1) {
      return std::sqrt((a + m) * (a + m + 1) / ((2 * a + 1) * (2 * a + 2)));
    }
    if (mu == 0) {
      return std::sqrt((a - m + 1) * (a + m + 1) / ((2 * a + 1) * (a + 1)));
    }
    return std::sqrt((a - m) * (a - m + 1) / ((2 * a + 1) * (2 * a + 2)));
  }
  if (j == j1) {
    if (j1 == 0) {
      return 0.0;
    }
    if (mu == 1) {
      return -std::sqrt((a + m) * (a - m + 1) / (2 * a * (a + 1)));
    }
    if (mu == 0) {
      return m / std::sqrt(a * (a + 1));
    }
    return std::sqrt((a - m) * (a + m + 1) / (2 * a * (a + 1)));
  }
  if (mu == 1) {
    return std::sqrt((a - m) * (a - m + 1) / (2 * a * (2 * a + 1)));
  }
  if (mu == 0) {
    return -std::sqrt((a - m) * (a + m) / (a * (2 * a + 1)));
  }
  return std::sqrt((a + m + 1) * (a + m) / (2 * a * (2 * a + 1)));
}

// s = a^T b over the first m columns of a (packed), b of a's rows and m2
// columns, s of m rows, all column-major, by blocks of the columns of b,
// each element the same dot product, so that a long J can be interrupted
// between them.
void multiply(const detail::PackedColumns& a, int m, const double* b, int m2, double* s,
              const Interrupt& interrupt) {
  constexpr int block = 64;
  for (int first = 0; first < m2; first += block) {
    check_interrupt(interrupt);
    const int columns = std::min(block, m2 - first);
    const std::size_t at = static_cast<std::size_t>(first) * static_cast<std::size_t>(a.rows());
    const std::size_t out = static_cast<std::size_t>(first) * static_cast<std::size_t>(m);
    detail::transposed_product(a, m, b + at, columns, s + out);
  }
}

// The columns of an n-row matrix (rows K = -j..j) by the parity of the K
// at which they are not zero: [0] even, [1] odd. False when some column
// holds both.
bool columns_by_parity(const double* matrix, int n, int columns, std::vector<int> (&out)[2]) {
  const int j = (n - 1) / 2;
  for (int col = 0; col < columns; ++col) {
    const double* v = matrix + static_cast<std::size_t>(col) * static_cast<std::size_t>(n);
    bool even = false;
    bool odd = false;
    for (int row = 0; row < n; ++row) {
      if (v[row] != 0.0) {
        ((row - j) % 2 == 0 ? even : odd) = true;
      }
    }
    if (even && odd) {
      return false;
    }
    out[odd ? 1 : 0].push_back(col);
  }
  return true;
}

// The rows `rows_of` of the columns `columns` of an n-row matrix, column
// by column.
void gather(const double* matrix, int n, const std::vector<int>& rows_of,
            const std::vector<int>& columns, std::vector<double>& part) {
  part.resize(rows_of.size() * columns.size());
  std::size_t at = 0;
  for (const int col : columns) {
    const double* v = matrix + static_cast<std::size_t>(col) * static_cast<std::size_t>(n);
    for (const int row : rows_of) {
      part[at++] = v[row];
    }
  }
}

// The eigenvectors of a Wang block hold only even or only odd K, and each
// axis's direction cosines keep or flip that parity: so s = a^T b falls
// into two products of half the rows and about half the columns each, a
// quarter of the work. Each element is the same dot product, in the same
// order, less terms that are exactly zero, so it has the same bits. a is
// the lower J's vectors, split, b is n x m2, the block of upper levels of
// J2 from `first`, for axis g. With needed.one_axis, the lower levels of
// one Kc parity are taken for each upper level, those a line of axis g
// joins it to: half the work again. False, with nothing written, when
// some column of b holds both parities.
bool by_parity(const detail::LowerVectors& a, int n, const double* b, int m2, double* s,
               const Interrupt& interrupt, int g, std::int32_t j2, int first,
               const detail::NeededPairs& needed) {
  std::vector<int> columns_b[2];
  if (!columns_by_parity(b, n, m2, columns_b)) {
    return false;
  }
  std::fill(s, s + static_cast<std::size_t>(n) * static_cast<std::size_t>(m2), 0.0);
  thread_local std::vector<double> b_part;
  thread_local std::vector<double> s_part;
  for (int p = 0; p < 2; ++p) {
    const std::vector<int>& rows = a.rows(p);
    // The block's upper levels of this parity, by their Kc parity.
    std::vector<int> upper[2];
    for (const int col : columns_b[p]) {
      upper[level_label(j2, first + col).kc % 2].push_back(col);
    }
    for (int cu = 0; cu < 2; ++cu) {
      for (int c = 0; c < 2; ++c) {
        if (needed.one_axis && (g == 2 ? c != cu : c == cu)) {
          continue;
        }
        const std::vector<int>& levels = a.levels(p, c);
        const auto k = static_cast<int>(rows.size());
        const auto m = static_cast<int>(
            std::lower_bound(levels.begin(), levels.end(), needed.below) - levels.begin());
        const auto m_b = static_cast<int>(upper[cu].size());
        if (k == 0 || m == 0 || m_b == 0) {
          continue;
        }
        gather(b, n, rows, upper[cu], b_part);
        s_part.resize(static_cast<std::size_t>(m) * static_cast<std::size_t>(m_b));
        multiply(a.part(p, c), m, b_part.data(), m_b, s_part.data(), interrupt);
        for (int jb = 0; jb < m_b; ++jb) {
          double* column = s + static_cast<std::size_t>(upper[cu][static_cast<std::size_t>(jb)]) *
                                   static_cast<std::size_t>(n);
          for (int ia = 0; ia < m; ++ia) {
            column[levels[static_cast<std::size_t>(ia)]] =
                s_part[static_cast<std::size_t>(ia) + static_cast<std::size_t>(jb) * m];
          }
        }
      }
    }
  }
  return true;
}

}  // namespace

namespace detail {

LowerVectors::LowerVectors(const LevelsOfJ& lower) : lower_(&lower) {
  const int n = 2 * lower.j + 1;
  std::vector<int> columns[2];
  split_ = columns_by_parity(lower.vectors.data(), n, n, columns);
  if (!split_) {
    return;
  }
  for (int row = 0; row < n; ++row) {
    rows_[(row - lower.j) % 2 == 0 ? 0 : 1].push_back(row);
  }
  parity_.resize(static_cast<std::size_t>(n));
  place_.resize(static_cast<std::size_t>(n));
  std::vector<double> part;
  for (int p = 0; p < 2; ++p) {
    for (const int level : columns[p]) {
      std::vector<int>& of_kc = levels_[p][level_label(lower.j, level).kc % 2];
      parity_[static_cast<std::size_t>(level)] = p;
      place_[static_cast<std::size_t>(level)] = static_cast<int>(of_kc.size());
      of_kc.push_back(level);
    }
    for (int c = 0; c < 2; ++c) {
      gather(lower.vectors.data(), n, rows_[p], levels_[p][c], part);
      parts_[p][c] = PackedColumns(part.data(), static_cast<int>(rows_[p].size()),
                                   static_cast<int>(levels_[p][c].size()));
    }
  }
}

// The rows of the other parity are zeros, and a vector written out has
// them +0 where the levels' own may have had -0: a product or sum takes
// either to the same bits, as every sum starts from +0.
const double* LowerVectors::vector(int i, std::vector<double>& scratch) const {
  const int n = 2 * lower_->j + 1;
  if (!lower_->vectors.empty()) {
    return lower_->vectors.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(n);
  }
  scratch.assign(static_cast<std::size_t>(n), 0.0);
  const int p = parity_[static_cast<std::size_t>(i)];
  const PackedColumns& from = parts_[p][level_label(lower_->j, i).kc % 2];
  const int at = place_[static_cast<std::size_t>(i)];
  const std::vector<int>& rows = rows_[p];
  for (std::size_t l = 0; l < rows.size(); ++l) {
    scratch[static_cast<std::size_t>(rows[l])] = from.at(static_cast<int>(l), at);
  }
  return scratch.data();
}

const double* LowerVectors::vectors(std::vector<double>& scratch) const {
  if (!lower_->vectors.empty()) {
    return lower_->vectors.data();
  }
  const int n = 2 * lower_->j + 1;
  std::vector<double> column;
  scratch.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0);
  for (int i = 0; i < n; ++i) {
    const double* v = vector(i, column);
    std::copy(v, v + n, scratch.begin() + static_cast<std::ptrdiff_t>(i) * n);
  }
  return scratch.data();
}

void strength_block(const LowerVectors& lower, const LowerVectors& upper, int first, int count,
                    const bool (&wanted)[3], std::vector<double> (&s)[3],
                    const Interrupt& interrupt, const NeededPairs& needed) {
  const std::int32_t j = lower.levels().j;
  const std::int32_t j2 = upper.levels().j;
  const int n = 2 * j + 1;
  // The body-fixed spherical components that make up each axis: a is q = 0,
  // b is (-T_{+1} + T_{-1})/sqrt 2 and c is -i (T_{+1} + T_{-1})/sqrt 2, the
  // factor -i dropping out of |.|^2. Coupling K to K' = K - q.
  const double r = 1 / std::sqrt(2.0);
  const double weight[3][3] = {{0, 1, 0}, {r, 0, -r}, {r, 0, r}};  // by q = -1, 0, +1
  // <J K; 1 -q | J2 K - q> by q + 1 and K + J: the same for every upper
  // level and axis.
  // The scratch of a thread's blocks is its own and kept: made afresh for
  // each block, on every thread at once, it was pages faulted in and given
  // back all the time.
  thread_local std::vector<double> cg;
  thread_local std::vector<double> coupled;
  thread_local std::vector<double> written_out;
  cg.resize(3 * static_cast<std::size_t>(n));
  for (int q = -1; q <= 1; ++q) {
    for (std::int32_t k = -j; k <= j; ++k) {
      cg[static_cast<std::size_t>(q + 1) * static_cast<std::size_t>(n) +
         static_cast<std::size_t>(k + j)] = clebsch_gordan(j, k, -q, j2);
    }
  }
  const auto size = static_cast<std::size_t>(n) * static_cast<std::size_t>(count);
  coupled.resize(size);
  for (int g = 0; g < 3; ++g) {
    if (!wanted[g]) {
      continue;
    }
    // coupled = W V2: row K of the lower J, column the upper level, with
    // W[K][K'] = w_q <J K; 1 -q | J2 K'>. Its product with V^T is the
    // reduced amplitude, up to a sign common to the pair of levels.
    for (int col = 0; col < count; ++col) {
      const double* v2 = upper.vector(first + col, written_out);
      for (std::int32_t k = -j; k <= j; ++k) {
        double sum = 0.0;
        for (int q = -1; q <= 1; ++q) {
          const double w = weight[g][q + 1];
          const std::int32_t k2 = k - q;
          if (w == 0.0 || k2 < -j2 || k2 > j2) {
            continue;
          }
          sum += w *
                 cg[static_cast<std::size_t>(q + 1) * static_cast<std::size_t>(n) +
                    static_cast<std::size_t>(k + j)] *
                 v2[k2 + j2];
        }
        coupled[static_cast<std::size_t>(k + j) + static_cast<std::size_t>(col) * n] = sum;
      }
    }
    std::vector<double>& out = s[g];
    out.resize(size);
    if (!lower.split() ||
        !by_parity(lower, n, coupled.data(), count, out.data(), interrupt, g, j2, first, needed)) {
      multiply(PackedColumns(lower.vectors(written_out), n, n), n, coupled.data(), count,
               out.data(), interrupt);
    }
    // S = (2J + 1)(2J2 + 1) |3j amplitude|^2, and the 3j symbol is the
    // Clebsch-Gordan coefficient over sqrt(2J2 + 1).
    for (double& x : out) {
      x = n * x * x;
    }
  }
}

}  // namespace detail

std::vector<std::vector<double>> line_strengths(const LevelsOfJ& lower, const LevelsOfJ& upper,
                                                const Interrupt& interrupt) {
  const detail::LowerVectors split(lower);
  const detail::LowerVectors upper_split(upper);
  const bool all[3] = {true, true, true};
  std::vector<double> s[3];
  detail::strength_block(split, upper_split, 0, 2 * upper.j + 1, all, s, interrupt);
  return {std::move(s[0]), std::move(s[1]), std::move(s[2])};
}

}  // namespace rotor
