// The symmetry rotations of a geometry. The principal axes bound the
// candidates, as the point-group analysers do (R. J. Beruski and L. G. Vidal,
// J. Comput. Chem. 35, 290 (2014); pymatgen's PointGroupAnalyzer): a
// rotation leaves the inertia tensor as it is, so an asymmetric top can only
// have a C2 about a principal axis, and a symmetric top only rotations about
// its axis and C2s across it. Only a spherical top needs the general search,
// which tries every rotation that takes two reference atoms onto atoms of
// theirs. Every candidate is tested atom by atom against a grid of cells,
// and most fail at their first atoms.
#include "rotor/symmetry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "rotor/error.h"
#include "rotor/inertia.h"
#include "rotor/molecule.h"
#include "rotor/physics/lapack.h"

namespace rotor {
namespace {

using Matrix = std::array<double, 9>;
using Image = std::vector<std::int32_t>;

// Two moments closer than this many times the most a displacement of
// `tolerance` per atom could move them are taken as possibly equal, and the
// wider search of a symmetric or spherical top is made: a generous margin
// costs only time, a tight one could miss a symmetry whose axes the
// near-degeneracy has turned.
constexpr double degeneracy_margin = 10.0;
// Rotations whose matrices differ by less than this are the same.
constexpr double same_rotation = 1e-6;

Matrix product(const Matrix& x, const Matrix& y) {
  Matrix z{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) {
        z[static_cast<std::size_t>(3 * i + j)] +=
            x[static_cast<std::size_t>(3 * i + k)] * y[static_cast<std::size_t>(3 * k + j)];
      }
    }
  }
  return z;
}

// p = R x.
void rotate(const Matrix& r, const double* x, double* p) {
  for (int i = 0; i < 3; ++i) {
    p[i] = r[static_cast<std::size_t>(3 * i)] * x[0] +
           r[static_cast<std::size_t>(3 * i + 1)] * x[1] +
           r[static_cast<std::size_t>(3 * i + 2)] * x[2];
  }
}

// The atoms in the principal frame, with a grid of cells of the tolerance's
// size for finding the atom nearest a point.
class Atoms {
 public:
  Atoms(const double* masses, const std::vector<double>& x, std::int32_t natoms, double tolerance)
      : masses_(masses), x_(x), natoms_(natoms), tolerance_(tolerance) {
    // A few atoms spread through the list, the first the furthest out:
    // their images, found by a plain scan, settle most candidates before
    // any grid is built.
    // A rotation keeps each atom's distance from the centre, so an image
    // is looked for only among the atoms at that distance, in a list by
    // distance; the atoms furthest out, on the sparsest shells, are the
    // probes.
    if (natoms > probe_threshold) {
      by_radius_.reserve(static_cast<std::size_t>(natoms));
      for (std::int32_t k = 0; k < natoms; ++k) {
        const double* p = at(k);
        by_radius_.emplace_back(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), k);
      }
      std::sort(by_radius_.begin(), by_radius_.end());
      // The furthest atom, and atoms at fractions of the list, so that a
      // candidate built to take two reference atoms onto theirs meets
      // others.
      const std::size_t n = by_radius_.size();
      for (const std::size_t at_index : {n - 1, n / 2, 3 * n / 4, 9 * n / 10}) {
        probes_.push_back(by_radius_[at_index].second);
      }
    }
  }

  std::int32_t size() const { return natoms_; }
  double mass(std::int32_t k) const { return masses_[k]; }
  const double* at(std::int32_t k) const { return &x_[3 * static_cast<std::size_t>(k)]; }

  // The atom of mass m nearest p within the tolerance, or -1: among the
  // atoms of the cells that the ball about p reaches, one or two a side.
  std::int32_t find(const double* p, double m, double radius) const {
    Cell low;
    Cell high;
    for (int i = 0; i < 3; ++i) {
      low[static_cast<std::size_t>(i)] = index(p[i] - radius);
      high[static_cast<std::size_t>(i)] = index(p[i] + radius);
    }
    std::int32_t best = -1;
    double best_d2 = radius * radius;
    Cell c;
    for (c[0] = low[0]; c[0] <= high[0]; ++c[0]) {
      for (c[1] = low[1]; c[1] <= high[1]; ++c[1]) {
        for (c[2] = low[2]; c[2] <= high[2]; ++c[2]) {
          const auto found = ranges_.find(c);
          if (found == ranges_.end()) {
            continue;
          }
          for (std::size_t i = found->second.first; i < found->second.second; ++i) {
            const std::int32_t a = cells_[i].second;
            if (masses_[a] != m) {
              continue;
            }
            const double* q = at(a);
            const double d2 = (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                              (p[2] - q[2]) * (p[2] - q[2]);
            if (d2 <= best_d2) {
              best_d2 = d2;
              best = a;
            }
          }
        }
      }
    }
    return best;
  }

  // The permutation R makes of the atoms, if it is a symmetry: each atom
  // lands within the tolerance of a distinct atom of its nuclide.
  // The permutation the rotation r makes of the atoms, if some proper
  // rotation near it is a symmetry: each atom matched, by r, to the
  // nearest distinct atom of its nuclide within loose_factor tolerances;
  // then r itself, or else the rotation that best fits those pairs (W.
  // Kabsch, Acta Cryst. A 32, 922 (1976)), must take every atom within
  // the tolerance of its partner. So a geometry off its symmetry by less
  // than the tolerance keeps it, whichever way its principal axes turned.
  std::optional<Image> test(const Matrix& r) const {
    for (const std::int32_t k : probes_) {
      if (!has_image(r, k)) {
        return std::nullopt;
      }
    }
    build();
    // Scratch kept between candidates, most of which fail at their first
    // atoms: an atom is taken when its stamp is this test's.
    const auto n = static_cast<std::size_t>(natoms_);
    if (stamps_.size() != n) {
      stamps_.assign(n, 0);
      scratch_.assign(n, 0);
    }
    if (++stamp_ == 0) {
      std::fill(stamps_.begin(), stamps_.end(), 0);
      stamp_ = 1;
    }
    const double loose = loose_factor * tolerance_;
    bool within = true;
    for (std::int32_t k = 0; k < natoms_; ++k) {
      double p[3];
      rotate(r, at(k), p);
      const std::int32_t j = find(p, masses_[k], loose);
      if (j < 0 || stamps_[static_cast<std::size_t>(j)] == stamp_) {
        return std::nullopt;
      }
      stamps_[static_cast<std::size_t>(j)] = stamp_;
      scratch_[static_cast<std::size_t>(k)] = j;
      within = within && distance(p, at(j), 3) <= tolerance_;
    }
    if (within) {
      return scratch_;
    }
    const std::optional<Matrix> fitted = best_fit();
    if (!fitted) {
      return std::nullopt;
    }
    for (std::int32_t k = 0; k < natoms_; ++k) {
      double p[3];
      rotate(*fitted, at(k), p);
      if (distance(p, at(scratch_[static_cast<std::size_t>(k)]), 3) > tolerance_) {
        return std::nullopt;
      }
    }
    return scratch_;
  }

 private:
  using Cell = std::array<std::int64_t, 3>;
  struct CellHash {
    std::size_t operator()(const Cell& c) const {
      std::uint64_t h = 0x9e3779b97f4a7c15u;
      for (const std::int64_t v : c) {
        h ^= static_cast<std::uint64_t>(v) + 0x9e3779b97f4a7c15u + (h << 6) + (h >> 2);
      }
      return static_cast<std::size_t>(h);
    }
  };

  // Cells of four tolerances a side, so a ball of one reaches one or two
  // cells along each axis. Cells far beyond any geometry share the
  // outermost index: slower to search, never wrong, since distances decide.
  std::int64_t index(double v) const {
    constexpr double outermost = 1e15;
    return static_cast<std::int64_t>(
        std::clamp(std::floor(v / (4 * tolerance_)), -outermost, outermost));
  }

  Cell cell_of(const double* p) const { return {index(p[0]), index(p[1]), index(p[2])}; }

  // The grid, when a candidate first needs it.
  void build() const {
    if (built_) {
      return;
    }
    built_ = true;
    cells_.reserve(static_cast<std::size_t>(natoms_));
    for (std::int32_t k = 0; k < natoms_; ++k) {
      cells_.emplace_back(cell_of(at(k)), k);
    }
    std::sort(cells_.begin(), cells_.end());
    for (std::size_t i = 0; i < cells_.size();) {
      std::size_t e = i;
      while (e < cells_.size() && cells_[e].first == cells_[i].first) {
        ++e;
      }
      ranges_.emplace(cells_[i].first, std::pair(i, e));
      i = e;
    }
  }

  // Whether atom k, rotated, lands within the tolerance of an atom of its
  // nuclide: by a scan of them all.
  bool has_image(const Matrix& r, std::int32_t k) const {
    const double* x = at(k);
    double p[3];
    rotate(r, x, p);
    const double loose = loose_factor * tolerance_;
    const double t2 = loose * loose;
    const double radius = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    auto it = std::lower_bound(by_radius_.begin(), by_radius_.end(),
                               std::pair(radius - 2 * loose, std::int32_t{-1}));
    for (; it != by_radius_.end() && it->first <= radius + 2 * loose; ++it) {
      const std::int32_t j = it->second;
      if (masses_[j] != masses_[k]) {
        continue;
      }
      const double* q = at(j);
      const double d2 = (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                        (p[2] - q[2]) * (p[2] - q[2]);
      if (d2 <= t2) {
        return true;
      }
    }
    return false;
  }

  // The proper rotation that best takes each atom k onto scratch_[k]: the
  // unit quaternion of the largest eigenvalue of Horn's 4 x 4 matrix of
  // S = sum x_k y_k^T (B. K. P. Horn, J. Opt. Soc. Am. A 4, 629 (1987)).
  std::optional<Matrix> best_fit() const {
    double m[3][3] = {};
    for (std::int32_t k = 0; k < natoms_; ++k) {
      const double* x = at(k);
      const double* y = at(scratch_[static_cast<std::size_t>(k)]);
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
          m[i][j] += x[i] * y[j];
        }
      }
    }
    const double n[4][4] = {
        {m[0][0] + m[1][1] + m[2][2], m[1][2] - m[2][1], m[2][0] - m[0][2], m[0][1] - m[1][0]},
        {m[1][2] - m[2][1], m[0][0] - m[1][1] - m[2][2], m[0][1] + m[1][0], m[2][0] + m[0][2]},
        {m[2][0] - m[0][2], m[0][1] + m[1][0], -m[0][0] + m[1][1] - m[2][2], m[1][2] + m[2][1]},
        {m[0][1] - m[1][0], m[2][0] + m[0][2], m[1][2] + m[2][1], -m[0][0] - m[1][1] + m[2][2]}};
    double packed[10];  // upper triangle, column by column
    int at_index = 0;
    for (int j = 0; j < 4; ++j) {
      for (int i = 0; i <= j; ++i) {
        packed[at_index++] = n[i][j];
      }
    }
    double w[4];
    double z[16];
    double work[1 + 6 * 4 + 16];
    int iwork[3 + 5 * 4];
    const char jobz = 'V';
    const char uplo = 'U';
    const int four = 4;
    const int lwork = 1 + 6 * 4 + 16;
    const int liwork = 3 + 5 * 4;
    int info = 0;
    dspevd_(&jobz, &uplo, &four, packed, w, z, &four, work, &lwork, iwork, &liwork, &info, 1, 1);
    if (info != 0) {
      return std::nullopt;
    }
    const double* q = z + 12;  // eigenvalues ascend: the last is the largest
    const double q0 = q[0], q1 = q[1], q2 = q[2], q3 = q[3];
    return Matrix{q0 * q0 + q1 * q1 - q2 * q2 - q3 * q3,
                  2 * (q1 * q2 - q0 * q3),
                  2 * (q1 * q3 + q0 * q2),
                  2 * (q1 * q2 + q0 * q3),
                  q0 * q0 - q1 * q1 + q2 * q2 - q3 * q3,
                  2 * (q2 * q3 - q0 * q1),
                  2 * (q1 * q3 - q0 * q2),
                  2 * (q2 * q3 + q0 * q1),
                  q0 * q0 - q1 * q1 - q2 * q2 + q3 * q3};
  }

  // How far, in tolerances, an atom's partner may lie before the fit.
  static constexpr double loose_factor = 3.0;
  // Below this many atoms the grid costs less than the probes.
  static constexpr std::int32_t probe_threshold = 4096;
  static constexpr std::size_t probe_count = 4;
  std::vector<std::pair<double, std::int32_t>> by_radius_;
  std::vector<std::int32_t> probes_;
  mutable bool built_ = false;
  mutable std::vector<std::uint32_t> stamps_;
  mutable Image scratch_;
  mutable std::uint32_t stamp_ = 0;

  const double* masses_;
  const std::vector<double>& x_;
  std::int32_t natoms_;
  double tolerance_;
  mutable std::vector<std::pair<Cell, std::int32_t>> cells_;
  mutable std::unordered_map<Cell, std::pair<std::size_t, std::size_t>, CellHash> ranges_;
};

// The group the rotations found generate, the identity first.
std::vector<SymmetryRotation> close_group(const std::vector<std::pair<Matrix, Image>>& generators,
                                          std::int32_t natoms) {
  std::vector<std::pair<Matrix, Image>> group;
  std::set<Image> seen;
  Image identity(static_cast<std::size_t>(natoms));
  for (std::int32_t k = 0; k < natoms; ++k) {
    identity[static_cast<std::size_t>(k)] = k;
  }
  group.emplace_back(Matrix{1, 0, 0, 0, 1, 0, 0, 0, 1}, identity);
  seen.insert(identity);
  for (std::size_t i = 0; i < group.size(); ++i) {
    for (const auto& [m, image] : generators) {
      Image composed(image.size());
      for (std::size_t k = 0; k < image.size(); ++k) {
        composed[k] = image[static_cast<std::size_t>(group[i].second[k])];
      }
      if (seen.insert(composed).second) {
        group.emplace_back(product(m, group[i].first), std::move(composed));
      }
    }
  }
  std::vector<SymmetryRotation> out(group.size());
  for (std::size_t i = 0; i < group.size(); ++i) {
    std::copy(group[i].first.begin(), group[i].first.end(), out[i].matrix);
    out[i].image = std::move(group[i].second);
  }
  return out;
}

// The rotation by `angle` about axis z of the frame whose first two axes are
// u and v (u, v, z right-handed), in the principal frame.
Matrix about(int u, int v, int z, const double m[3][3]) {
  Matrix r{};
  const int index[3] = {u, v, z};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[static_cast<std::size_t>(3 * index[i] + index[j])] = m[i][j];
    }
  }
  return r;
}

class Search {
 public:
  Search(const Atoms& atoms, double tolerance) : atoms_(atoms), tol_(tolerance) {}

  void try_rotation(const Matrix& r) {
    for (const auto& found : found_) {
      double d = 0;
      for (std::size_t i = 0; i < 9; ++i) {
        d = std::max(d, std::fabs(found.first[i] - r[i]));
      }
      if (d < same_rotation) {
        return;
      }
    }
    if (std::optional<Image> image = atoms_.test(r)) {
      found_.emplace_back(r, std::move(*image));
    }
  }

  // An asymmetric top: the C2 about each principal axis.
  void asymmetric() {
    try_rotation({1, 0, 0, 0, -1, 0, 0, 0, -1});
    try_rotation({-1, 0, 0, 0, 1, 0, 0, 0, -1});
    try_rotation({-1, 0, 0, 0, -1, 0, 0, 0, 1});
  }

  // A linear molecule: the C2 across it, which takes a to -a.
  void linear() { try_rotation({-1, 0, 0, 0, 1, 0, 0, 0, -1}); }

  // A symmetric top about principal axis z: the Cn about it, the highest
  // whose every power is a symmetry, and the first C2 across it that is
  // one. The group they generate holds the other C2s across, as exact
  // products: the C2s found from other atoms would be off by their
  // displacements, and the mean of a geometry's images is exactly
  // symmetric only under an exact group.
  void symmetric(int z) {
    const int u = z == 0 ? 1 : 0;
    const int v = z == 0 ? 2 : 1;
    const std::int32_t n = atoms_.size();
    const auto rho = [&](std::int32_t k) { return std::hypot(atoms_.at(k)[u], atoms_.at(k)[v]); };
    const auto phi = [&](std::int32_t k) { return std::atan2(atoms_.at(k)[v], atoms_.at(k)[u]); };
    const std::int32_t i0 = reference([&](std::int32_t k) { return rho(k) > tol_; }, rho);
    if (i0 < 0) {
      return;
    }
    const double z0 = atoms_.at(i0)[z];
    const double rho0 = rho(i0);
    std::vector<std::int32_t> candidates;
    for (std::int32_t j = 0; j < n; ++j) {
      if (j == i0 || atoms_.mass(j) != atoms_.mass(i0) ||
          std::fabs(atoms_.at(j)[z] - z0) > 2 * tol_ || std::fabs(rho(j) - rho0) > 2 * tol_) {
        continue;
      }
      double angle = phi(j) - phi(i0);
      angle += angle < 0 ? 2 * std::numbers::pi : 0.0;
      const auto order = static_cast<std::int32_t>(std::lround(2 * std::numbers::pi / angle));
      if (order >= 2 && std::fabs(2 * std::numbers::pi / order - angle) * rho0 <= 2 * tol_) {
        candidates.push_back(order);
      }
    }
    std::sort(candidates.rbegin(), candidates.rend());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (const std::int32_t order : candidates) {
      std::vector<std::pair<Matrix, Image>> powers;
      for (std::int32_t k = 1; k < order; ++k) {
        const double a = 2 * std::numbers::pi * k / order;
        const double m[3][3] = {
            {std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}};
        const Matrix r = about(u, v, z, m);
        std::optional<Image> image = atoms_.test(r);
        if (!image) {
          break;
        }
        powers.emplace_back(r, std::move(*image));
      }
      if (static_cast<std::int32_t>(powers.size()) == order - 1) {
        found_.insert(found_.end(), powers.begin(), powers.end());
        break;
      }
    }
    // A C2 across the axis takes i0 to an atom at -z0 on the same circle,
    // and its axis halves the angle between them.
    for (std::int32_t j = 0; j < n; ++j) {
      if (atoms_.mass(j) != atoms_.mass(i0) || std::fabs(atoms_.at(j)[z] + z0) > 2 * tol_ ||
          std::fabs(rho(j) - rho0) > 2 * tol_) {
        continue;
      }
      const double theta = (phi(i0) + phi(j)) / 2;
      const double c = std::cos(2 * theta);
      const double s = std::sin(2 * theta);
      const double m[3][3] = {{c, s, 0}, {s, -c, 0}, {0, 0, -1}};
      const std::size_t before = found_.size();
      try_rotation(about(u, v, z, m));
      if (found_.size() > before) {
        break;
      }
    }
  }

  // Any molecule: every rotation that takes i0 and i1, two atoms not in
  // line with the centre, onto atoms of their nuclides at their distances.
  void general() {
    const std::int32_t n = atoms_.size();
    const auto radius = [&](std::int32_t k) {
      const double* x = atoms_.at(k);
      return std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    };
    const std::int32_t i0 = reference([&](std::int32_t k) { return radius(k) > tol_; }, radius);
    if (i0 < 0) {
      return;
    }
    const double* x0 = atoms_.at(i0);
    const double r0 = radius(i0);
    // The second atom: the one furthest from the line through i0.
    std::int32_t i1 = -1;
    double best = 0;
    for (std::int32_t k = 0; k < n; ++k) {
      const double* x = atoms_.at(k);
      const double cross[3] = {x0[1] * x[2] - x0[2] * x[1], x0[2] * x[0] - x0[0] * x[2],
                               x0[0] * x[1] - x0[1] * x[0]};
      const double d =
          std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]) / r0;
      if (d > best) {
        best = d;
        i1 = k;
      }
    }
    if (i1 < 0 || best <= tol_) {
      linear();
      return;
    }
    const double r1 = radius(i1);
    const double d01 = distance(x0, atoms_.at(i1), 3);
    const Frame from = frame(x0, atoms_.at(i1));
    std::vector<std::int32_t> s0;
    std::vector<std::int32_t> s1;
    for (std::int32_t k = 0; k < n; ++k) {
      if (atoms_.mass(k) == atoms_.mass(i0) && std::fabs(radius(k) - r0) <= 2 * tol_) {
        s0.push_back(k);
      }
      if (atoms_.mass(k) == atoms_.mass(i1) && std::fabs(radius(k) - r1) <= 2 * tol_) {
        s1.push_back(k);
      }
    }
    for (const std::int32_t j : s0) {
      for (const std::int32_t k : s1) {
        // (j, k) = (i0, i1) is the identity, which every molecule has.
        if (j == k || (j == i0 && k == i1) ||
            std::fabs(distance(atoms_.at(j), atoms_.at(k), 3) - d01) > 4 * tol_) {
          continue;
        }
        const Frame to = frame(atoms_.at(j), atoms_.at(k));
        Matrix r{};
        for (int i = 0; i < 3; ++i) {
          for (int l = 0; l < 3; ++l) {
            for (int e = 0; e < 3; ++e) {
              r[static_cast<std::size_t>(3 * i + l)] += to[e][i] * from[e][l];
            }
          }
        }
        try_rotation(r);
      }
    }
  }

  const std::vector<std::pair<Matrix, Image>>& found() const { return found_; }

 private:
  using Frame = std::array<std::array<double, 3>, 3>;  // three unit vectors

  // The orthonormal frame of x and y: along x, towards y, and across both.
  static Frame frame(const double* x, const double* y) {
    Frame f{};
    const double nx = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    for (int i = 0; i < 3; ++i) {
      f[0][static_cast<std::size_t>(i)] = x[i] / nx;
    }
    const double along = y[0] * f[0][0] + y[1] * f[0][1] + y[2] * f[0][2];
    double norm = 0;
    for (int i = 0; i < 3; ++i) {
      f[1][static_cast<std::size_t>(i)] = y[i] - along * f[0][static_cast<std::size_t>(i)];
      norm += f[1][static_cast<std::size_t>(i)] * f[1][static_cast<std::size_t>(i)];
    }
    norm = std::sqrt(norm);
    for (double& c : f[1]) {
      c /= norm;
    }
    f[2] = {f[0][1] * f[1][2] - f[0][2] * f[1][1], f[0][2] * f[1][0] - f[0][0] * f[1][2],
            f[0][0] * f[1][1] - f[0][1] * f[1][0]};
    return f;
  }

  // The reference atom: of the nuclide with the fewest atoms that qualify,
  // the one furthest out by `size`, for the sharpest angles.
  template <class Qualifies, class Size>
  std::int32_t reference(const Qualifies& qualifies, const Size& size) const {
    // Per nuclide: how many atoms qualify, and the one furthest out.
    struct Count {
      std::size_t atoms = 0;
      std::int32_t far = -1;
    };
    std::unordered_map<double, Count> by_mass;
    for (std::int32_t k = 0; k < atoms_.size(); ++k) {
      if (!qualifies(k)) {
        continue;
      }
      Count& c = by_mass[atoms_.mass(k)];
      ++c.atoms;
      if (c.far < 0 || size(k) > size(c.far)) {
        c.far = k;
      }
    }
    std::int32_t best = -1;
    std::size_t best_count = 0;
    double best_mass = 0;
    for (const auto& [mass, c] : by_mass) {
      // Ties go to the lighter nuclide, so the choice does not depend on
      // the order of the table.
      if (best < 0 || c.atoms < best_count || (c.atoms == best_count && mass < best_mass)) {
        best = c.far;
        best_count = c.atoms;
        best_mass = mass;
      }
    }
    return best;
  }

  const Atoms& atoms_;
  double tol_;
  std::vector<std::pair<Matrix, Image>> found_;
};

}  // namespace

void rotation_axis(const SymmetryRotation& rotation, double& angle, double* axis) {
  const double* r = rotation.matrix;
  const double cosine = std::clamp((r[0] + r[4] + r[8] - 1) / 2, -1.0, 1.0);
  angle = std::acos(cosine);
  double v[3] = {r[7] - r[5], r[2] - r[6], r[3] - r[1]};  // 2 sin(angle) times the axis
  double norm = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (norm < 1e-6) {
    // Near the identity or a half turn, where the antisymmetric part
    // vanishes: the axis is the column of (R + 1) / 2 of largest norm.
    int best = 0;
    for (int i = 1; i < 3; ++i) {
      best = r[4 * i] > r[4 * best] ? i : best;
    }
    for (int i = 0; i < 3; ++i) {
      v[i] = (r[3 * i + best] + (i == best ? 1.0 : 0.0)) / 2;
    }
    norm = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (norm == 0) {
      v[0] = 1;
      norm = 1;
    }
  }
  for (int i = 0; i < 3; ++i) {
    axis[i] = v[i] / norm;
  }
}

void allowed_dipole(const MoleculeSymmetry& symmetry, bool* allowed) {
  // A component smaller than this, of a unit dipole along the only axis
  // left, is the rounding of that axis, not a component.
  constexpr double negligible = 1e-6;
  // A linear molecule turns into itself about its axis at every angle.
  int dimension = symmetry.linear ? 1 : 3;
  double line[3] = {1, 0, 0};
  for (const SymmetryRotation& r : symmetry.rotations) {
    double angle = 0;
    double axis[3];
    rotation_axis(r, angle, axis);
    if (angle < 1e-6 || dimension == 0) {
      continue;
    }
    if (dimension == 3) {
      std::copy(axis, axis + 3, line);
      dimension = 1;
    } else if (std::fabs(line[0] * axis[0] + line[1] * axis[1] + line[2] * axis[2]) < 1 - 1e-6) {
      dimension = 0;
    }
  }
  for (int g = 0; g < 3; ++g) {
    allowed[g] = dimension == 3 || (dimension == 1 && std::fabs(line[g]) > negligible);
  }
}

std::vector<double> symmetrized_coordinates(const MoleculeSymmetry& symmetry, const double* coords,
                                            std::int32_t natoms) {
  const auto count = static_cast<std::size_t>(natoms);
  std::vector<double> x(3 * count);
  for (std::size_t k = 0; k < count; ++k) {
    for (int g = 0; g < 3; ++g) {
      double sum = 0.0;
      for (int i = 0; i < 3; ++i) {
        sum += (coords[3 * k + static_cast<std::size_t>(i)] - symmetry.com[i]) *
               symmetry.axes[3 * g + i];
      }
      x[3 * k + static_cast<std::size_t>(g)] = sum;
    }
    if (symmetry.linear) {
      // The mean over every turn about the axis: the atom's place on it.
      x[3 * k + 1] = 0.0;
      x[3 * k + 2] = 0.0;
    }
  }
  // Atom k goes near image[k] under R, so R^T takes that image back near k.
  std::vector<double> out(3 * count, 0.0);
  for (const SymmetryRotation& r : symmetry.rotations) {
    for (std::size_t k = 0; k < count; ++k) {
      const double* y = &x[3 * static_cast<std::size_t>(r.image[k])];
      for (int i = 0; i < 3; ++i) {
        out[3 * k + static_cast<std::size_t>(i)] +=
            r.matrix[i] * y[0] + r.matrix[3 + i] * y[1] + r.matrix[6 + i] * y[2];
      }
    }
  }
  const auto order = static_cast<double>(symmetry.rotations.size());
  for (double& v : out) {
    v /= order;
  }
  return out;
}

MoleculeSymmetry find_symmetry(const Frame& frame, double tolerance) {
  const double* masses = frame.masses.data();
  const double* coords = frame.positions.data();
  const std::int32_t natoms = frame.natoms;
  if (!(std::isfinite(tolerance) && tolerance > 0)) {
    throw Error("symmetry tolerance must be a finite number of angstrom above 0");
  }
  check_atoms(frame);
  MoleculeSymmetry out;
  principal_frame(frame, out.com, out.axes);
  const auto count = static_cast<std::size_t>(natoms);
  std::vector<double> x(3 * count);
  double moment[3] = {0, 0, 0};
  double spread = 0;  // the most a displacement of `tolerance` could move a moment
  bool on_axis = true;
  for (std::size_t k = 0; k < count; ++k) {
    double* p = &x[3 * k];
    for (int g = 0; g < 3; ++g) {
      double sum = 0.0;
      for (int i = 0; i < 3; ++i) {
        sum += (coords[3 * k + static_cast<std::size_t>(i)] - out.com[i]) * out.axes[3 * g + i];
      }
      p[g] = sum;
    }
    const double m = masses[k];
    moment[0] += m * (p[1] * p[1] + p[2] * p[2]);
    moment[1] += m * (p[0] * p[0] + p[2] * p[2]);
    moment[2] += m * (p[0] * p[0] + p[1] * p[1]);
    const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    spread += m * (2 * r * tolerance + tolerance * tolerance);
    on_axis = on_axis && std::hypot(p[1], p[2]) <= tolerance;
  }
  const Atoms atoms(masses, x, natoms, tolerance);
  Search search(atoms, tolerance);
  if (natoms == 1) {
    // An atom: no rotation moves anything, and it has no spectrum.
  } else if (on_axis) {
    out.linear = true;
    search.linear();
  } else {
    const double margin = degeneracy_margin * spread;
    const bool ab = moment[1] - moment[0] <= margin;
    const bool bc = moment[2] - moment[1] <= margin;
    if (ab && bc) {
      search.general();
    } else if (bc) {
      search.symmetric(0);
    } else if (ab) {
      search.symmetric(2);
    } else {
      search.asymmetric();
    }
  }
  out.rotations = close_group(search.found(), natoms);
  // Two axes of order 3 or more: the cubic and icosahedral groups.
  std::vector<std::array<double, 3>> high;
  for (const SymmetryRotation& r : out.rotations) {
    double angle = 0;
    double axis[3];
    rotation_axis(r, angle, axis);
    if (angle > 0.1 && angle < std::numbers::pi - 0.1) {
      bool parallel = false;
      for (const auto& h : high) {
        parallel = parallel || std::fabs(h[0] * axis[0] + h[1] * axis[1] + h[2] * axis[2]) > 0.99;
      }
      if (!parallel) {
        high.push_back({axis[0], axis[1], axis[2]});
      }
    }
  }
  out.spherical = high.size() >= 2;
  return out;
}

}  // namespace rotor
