// The normal modes: the mass-weighted Hessian in the space that the rigid
// motions leave, diagonalised by LAPACK's dsyev. The rigid motions are not
// found among the eigenvectors by the smallness of their eigenvalues: the
// Hessian is first restricted to the orthogonal complement of the
// translations and rotations, so that no external mode is there to be told
// from a soft vibration, and a Hessian taken off the minimum (whose
// external block is not zero) gives the same vibrations.
#include "rotor/normal_modes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <vector>

#include "rotor/error.h"
#include "rotor/inertia.h"
#include "rotor/physics/lapack.h"
#include "rotor/units.h"

namespace rotor {

namespace {

// Square of the bohr in m^2, and the eigenvalue unit hartree / (bohr^2 u)
// in s^-2 (CODATA 2018 constants of units.h).
constexpr double bohr_m = bohr_angstrom * 1e-10;
constexpr double eigenvalue_si = hartree_joule / (bohr_m * bohr_m * atomic_mass_kg);

void check_frame(const Frame& frame) {
  if (frame.natoms < 1) {
    throw Error("the frame has no atoms");
  }
  if (frame.ndim < 3) {
    throw Error("the frame has fewer than 3 coordinates per atom");
  }
  const auto n = static_cast<std::size_t>(frame.natoms);
  const auto ndim = static_cast<std::size_t>(frame.ndim);
  if (frame.masses.size() != n || frame.positions.size() != n * ndim) {
    throw Error("the frame does not hold the masses and positions of its atoms");
  }
  if (frame.hessian.empty()) {
    throw Error("the frame has no hessian");
  }
  const std::size_t dim = 3 * n;
  if (frame.hessian.size() != dim * dim) {
    throw Error("the hessian has " + std::to_string(frame.hessian.size()) + " values, not " +
                std::to_string(dim) + " x " + std::to_string(dim) + " for " + std::to_string(n) +
                " atoms");
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(frame.masses[i]) || frame.masses[i] <= 0) {
      throw Error("atom " + std::to_string(i + 1) +
                  " has a mass that is not a finite number above 0");
    }
    for (std::size_t g = 0; g < 3; ++g) {
      if (!std::isfinite(frame.positions[i * ndim + g])) {
        throw Error("atom " + std::to_string(i + 1) + " has a position that is not finite");
      }
    }
  }
  for (std::size_t k = 0; k < dim * dim; ++k) {
    if (!std::isfinite(frame.hessian[k])) {
      throw Error("the hessian has a value that is not finite, at row " +
                  std::to_string(k / dim + 1) + ", column " + std::to_string(k % dim + 1));
    }
  }
}

// The eigenvalues (ascending, in w) and unit eigenvectors (in the columns of
// a, which holds the n x n symmetric matrix on entry, column-major).
void symmetric_eigen(int n, std::vector<double>& a, std::vector<double>& w) {
  w.assign(static_cast<std::size_t>(n), 0.0);
  if (n == 0) {
    return;
  }
  int info = 0;
  int lwork = -1;
  double query = 0;
  dsyev_("V", "U", &n, a.data(), &n, w.data(), &query, &lwork, &info, 1, 1);
  lwork = std::max(1, static_cast<int>(query));
  std::vector<double> work(static_cast<std::size_t>(lwork));
  dsyev_("V", "U", &n, a.data(), &n, w.data(), work.data(), &lwork, &info, 1, 1);
  if (info != 0) {
    throw Error("the diagonalisation of the hessian failed, dsyev info " + std::to_string(info));
  }
}

// op(A) op(B), column-major, with op(A) m x k and op(B) k x n.
std::vector<double> product(const char* transa, const char* transb, int m, int n, int k,
                            const std::vector<double>& a, int lda, const std::vector<double>& b,
                            int ldb) {
  std::vector<double> c(static_cast<std::size_t>(m) * static_cast<std::size_t>(n), 0.0);
  if (m == 0 || n == 0 || k == 0) {
    return c;
  }
  const double one = 1.0, zero = 0.0;
  dgemm_(transa, transb, &m, &n, &k, &one, a.data(), &lda, b.data(), &ldb, &zero, c.data(), &m, 1,
         1);
  return c;
}

// Orthonormalises the vectors in turn against those before them (twice, as
// one pass of Gram-Schmidt loses orthogonality to rounding).
void orthonormalise(std::vector<std::vector<double>>& vectors) {
  for (std::size_t v = 0; v < vectors.size(); ++v) {
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t u = 0; u < v; ++u) {
        double dot = 0;
        for (std::size_t r = 0; r < vectors[v].size(); ++r) {
          dot += vectors[u][r] * vectors[v][r];
        }
        for (std::size_t r = 0; r < vectors[v].size(); ++r) {
          vectors[v][r] -= dot * vectors[u][r];
        }
      }
      double norm = 0;
      for (const double value : vectors[v]) {
        norm += value * value;
      }
      norm = std::sqrt(norm);
      for (double& value : vectors[v]) {
        value /= norm;
      }
    }
  }
}

// The rigid motions in mass-weighted coordinates, orthonormal: the three
// translations and the rotations about the principal axes (not about the
// axis of a linear molecule), of the atoms at x (about the centre of mass).
std::vector<std::vector<double>> rigid_motions(const std::vector<double>& mass,
                                               const std::vector<double>& x, const double* axes,
                                               bool linear) {
  const std::size_t n = mass.size();
  std::vector<std::vector<double>> motions;
  for (std::size_t g = 0; g < 3; ++g) {
    std::vector<double> v(3 * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      v[3 * i + g] = std::sqrt(mass[i]);
    }
    motions.push_back(std::move(v));
  }
  for (std::size_t g = linear ? 1 : 0; g < 3; ++g) {
    const double* u = axes + 3 * g;
    std::vector<double> v(3 * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      const double* r = &x[3 * i];
      const double s = std::sqrt(mass[i]);
      v[3 * i] = s * (u[1] * r[2] - u[2] * r[1]);
      v[3 * i + 1] = s * (u[2] * r[0] - u[0] * r[2]);
      v[3 * i + 2] = s * (u[0] * r[1] - u[1] * r[0]);
    }
    motions.push_back(std::move(v));
  }
  orthonormalise(motions);
  return motions;
}

// An orthonormal basis of the complement of the rigid motions, dim x nv
// column-major: the eigenvectors of the projector 1 - sum v v^T of
// eigenvalue 1 (those of the motions have 0).
std::vector<double> internal_basis(const std::vector<std::vector<double>>& motions,
                                   std::size_t dim) {
  std::vector<double> p(dim * dim, 0.0);
  for (std::size_t r = 0; r < dim; ++r) {
    p[r * dim + r] = 1.0;
  }
  for (const auto& v : motions) {
    for (std::size_t c = 0; c < dim; ++c) {
      for (std::size_t r = 0; r < dim; ++r) {
        p[c * dim + r] -= v[r] * v[c];
      }
    }
  }
  std::vector<double> w;
  symmetric_eigen(static_cast<int>(dim), p, w);
  const std::size_t nv = dim - motions.size();
  // Ascending: the last nv are the ones of eigenvalue 1.
  if (nv > 0 && (w[dim - nv] < 0.5 || (nv < dim && w[dim - nv - 1] > 0.5))) {
    throw Error("the rigid motions of the molecule could not be projected out");
  }
  return {p.begin() + static_cast<std::ptrdiff_t>((dim - nv) * dim), p.end()};
}

// Whether every atom at x (about the centre of mass) lies within
// linear_tolerance of the line through it along `axis`.
bool on_axis(const std::vector<double>& x, const double* axis) {
  for (std::size_t i = 0; i < x.size(); i += 3) {
    const double along = x[i] * axis[0] + x[i + 1] * axis[1] + x[i + 2] * axis[2];
    double off = 0;
    for (std::size_t g = 0; g < 3; ++g) {
      const double d = x[i + g] - along * axis[g];
      off += d * d;
    }
    if (std::sqrt(off) > linear_tolerance) {
      return false;
    }
  }
  return true;
}

}  // namespace

double mode_wavenumber(double eigenvalue) {
  const double omega = std::sqrt(std::fabs(eigenvalue) * eigenvalue_si);  // rad/s
  const double wavenumber = omega / (2 * std::numbers::pi * speed_of_light);
  return eigenvalue < 0 ? -wavenumber : wavenumber;
}

NormalModes normal_modes(const Frame& frame) {
  check_frame(frame);
  const auto n = static_cast<std::size_t>(frame.natoms);
  const auto ndim = static_cast<std::size_t>(frame.ndim);
  const std::size_t dim = 3 * n;
  std::vector<double> mass(frame.masses.begin(), frame.masses.end());
  std::vector<double> x(dim);
  for (std::size_t i = 0; i < n; ++i) {
    std::copy_n(&frame.positions[i * ndim], 3, &x[3 * i]);
  }
  double com[3], axes[9];
  principal_frame(atoms_frame(mass.data(), x.data(), frame.natoms), com, axes);
  double reach = 0;
  for (std::size_t i = 0; i < dim; ++i) {
    x[i] -= com[i % 3];
    reach = std::max(reach, std::fabs(x[i]));
  }
  NormalModes modes;
  modes.natoms = frame.natoms;
  modes.linear = on_axis(x, axes);
  if (n == 1) {
    return modes;
  }
  if (reach <= linear_tolerance) {
    throw Error("the atoms are all at one point");
  }
  const std::vector<double> basis = internal_basis(rigid_motions(mass, x, axes, modes.linear), dim);
  const std::size_t nv = basis.size() / dim;
  std::vector<double> weighted(dim * dim);
  for (std::size_t c = 0; c < dim; ++c) {
    for (std::size_t r = 0; r < dim; ++r) {
      const double h = 0.5 * (frame.hessian[r * dim + c] + frame.hessian[c * dim + r]);
      weighted[c * dim + r] = h / std::sqrt(mass[r / 3] * mass[c / 3]);
    }
  }
  const int d = static_cast<int>(dim), v = static_cast<int>(nv);
  std::vector<double> k =
      product("T", "N", v, v, d, basis, d, product("N", "N", d, v, d, weighted, d, basis, d), d);
  std::vector<double> w;
  symmetric_eigen(v, k, w);
  const std::vector<double> vectors = product("N", "N", d, v, v, basis, d, k, v);
  for (std::size_t m = nv; m-- > 0;) {
    modes.eigenvalues.push_back(w[m]);
    modes.wavenumbers.push_back(mode_wavenumber(w[m]));
    modes.vectors.insert(modes.vectors.end(),
                         vectors.begin() + static_cast<std::ptrdiff_t>(m * dim),
                         vectors.begin() + static_cast<std::ptrdiff_t>((m + 1) * dim));
  }
  return modes;
}

}  // namespace rotor
