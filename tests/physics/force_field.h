// Model force fields for the tests of the normal modes and the distortion
// constants: harmonic terms (k / 2) (q - q0)^2 in internal coordinates q
// whose values at the geometry are q0, so that the geometry is a minimum
// and the Cartesian Hessian is exactly sum k g g^T, g = dq/dx (taken here by
// central differences). Internal coordinates do not change under a rigid
// motion, so the Hessian has no component along the translations and
// rotations, as a real one at a minimum has not.
#pragma once

#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

#include "physics/molecules.h"

namespace test_force_field {

// Angstrom per bohr (CODATA 2018), to give the Hessians in hartree/bohr^2.
inline constexpr double bohr = 0.529177210903;

using Coordinate = std::function<double(const std::vector<double>& x)>;

struct Term {
  Coordinate q;  // of the positions in angstrom, three per atom
  double k;      // hartree per unit of q squared (angstrom or radian)
};

inline double dist(const std::vector<double>& x, int i, int j) {
  double s = 0;
  for (int g = 0; g < 3; ++g) {
    const double d = x[3 * i + g] - x[3 * j + g];
    s += d * d;
  }
  return std::sqrt(s);
}

inline Term stretch(int i, int j, double k) {
  return {[=](const std::vector<double>& x) { return dist(x, i, j); }, k};
}

// The height of atom i above the plane of atoms j, k, l: a planar
// molecule's resistance to leaving its plane.
inline Term height(int i, int j, int k, int l, double kh) {
  return {[=](const std::vector<double>& x) {
            double u[3], v[3], w[3];
            for (int g = 0; g < 3; ++g) {
              u[g] = x[3 * k + g] - x[3 * j + g];
              v[g] = x[3 * l + g] - x[3 * j + g];
              w[g] = x[3 * i + g] - x[3 * j + g];
            }
            const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                 u[0] * v[1] - u[1] * v[0]};
            const double norm = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            return (w[0] * n[0] + w[1] * n[1] + w[2] * n[2]) / norm;
          },
          kh};
}

// The bend of a linear chain i-j-l along a direction e perpendicular to its
// axis: the component along e of the unit vector j -> l less that of i -> j,
// which no rigid motion changes to first order.
inline Term linear_bend(int i, int j, int l, const double* e, double kb) {
  const double ex = e[0], ey = e[1], ez = e[2];
  return {[=](const std::vector<double>& x) {
            const double rij = dist(x, i, j), rjl = dist(x, j, l);
            double q = 0;
            const double dir[3] = {ex, ey, ez};
            for (int g = 0; g < 3; ++g) {
              q += dir[g] *
                   ((x[3 * l + g] - x[3 * j + g]) / rjl - (x[3 * j + g] - x[3 * i + g]) / rij);
            }
            return q;
          },
          kb};
}

// Springs between every pair of atoms, stiffer the closer they are
// (0.5 / r^4 hartree/angstrom^2 at r angstrom): rigid for any molecule that
// is not linear in space, and planar ones in their plane. The constant
// depends on the distance alone, so the force field has the molecule's
// symmetry.
inline std::vector<Term> all_pairs(const test_molecules::Molecule& m) {
  std::vector<Term> terms;
  for (int i = 0; i < m.natoms(); ++i) {
    for (int j = i + 1; j < m.natoms(); ++j) {
      const double r = dist(m.coords, i, j);
      terms.push_back(stretch(i, j, 0.5 / (r * r * r * r)));
    }
  }
  return terms;
}

// The Hessian of the terms at the molecule's geometry, hartree/bohr^2,
// 3N x 3N row-major.
inline std::vector<double> hessian(const test_molecules::Molecule& m,
                                   const std::vector<Term>& terms) {
  const std::size_t dim = m.coords.size();
  const double step =
      1e-5;  // angstrom: the error of the differences, ~1e-10, is far below the checks'
  std::vector<double> h(dim * dim, 0.0);
  for (const Term& t : terms) {
    std::vector<double> g(dim);
    std::vector<double> x = m.coords;
    for (std::size_t r = 0; r < dim; ++r) {
      x[r] = m.coords[r] + step;
      const double up = t.q(x);
      x[r] = m.coords[r] - step;
      g[r] = (up - t.q(x)) / (2 * step);
      x[r] = m.coords[r];
    }
    for (std::size_t r = 0; r < dim; ++r) {
      for (std::size_t c = 0; c < dim; ++c) {
        h[r * dim + c] += t.k * g[r] * g[c] * bohr * bohr;
      }
    }
  }
  return h;
}

// A molecule with its Hessian, as a frame takes them.
struct Model {
  test_molecules::Molecule molecule;
  std::vector<double> hessian;
};

// The models of the tests: pair springs, and for a planar molecule the
// height of each atom above the plane of three others.
inline Model planar_model(const test_molecules::Molecule& m) {
  std::vector<Term> terms = all_pairs(m);
  const int n = m.natoms();
  for (int i = 0; i < n && n > 3; ++i) {
    const int j = (i + 1) % n, k = (i + 2) % n, l = (i + 3) % n;
    terms.push_back(height(i, j, k, l, 0.05));
  }
  return {m, hessian(m, terms)};
}

inline Model rigid_model(const test_molecules::Molecule& m) {
  return {m, hessian(m, all_pairs(m))};
}

// A rotation by `angle` radians about the axis n (not necessarily unit),
// by Rodrigues' formula.
struct Rotation {
  double m[3][3];
};

inline Rotation rotation(double angle, const double* axis) {
  const double norm = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  const double n[3] = {axis[0] / norm, axis[1] / norm, axis[2] / norm};
  const double c = std::cos(angle), s = std::sin(angle);
  Rotation r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const double cross = i == j ? 0.0 : (j == (i + 1) % 3 ? -n[(i + 2) % 3] : n[(i + 1) % 3]);
      r.m[i][j] = (i == j ? c : 0.0) + (1 - c) * n[i] * n[j] + s * cross;
    }
  }
  return r;
}

// The model rotated by r and moved by `shift`: positions R x + shift, and
// the Hessian (1 x R) H (1 x R)^T.
inline Model turned(const Model& model, const Rotation& r, const double* shift) {
  Model out = model;
  const std::size_t natoms = model.molecule.masses.size(), dim = 3 * natoms;
  for (std::size_t a = 0; a < natoms; ++a) {
    for (std::size_t i = 0; i < 3; ++i) {
      double sum = shift[i];
      for (std::size_t j = 0; j < 3; ++j) {
        sum += r.m[i][j] * model.molecule.coords[3 * a + j];
      }
      out.molecule.coords[3 * a + i] = sum;
    }
  }
  for (std::size_t p = 0; p < dim; ++p) {
    for (std::size_t q = 0; q < dim; ++q) {
      double sum = 0;
      for (std::size_t j = 0; j < 3; ++j) {
        for (std::size_t l = 0; l < 3; ++l) {
          sum +=
              r.m[p % 3][j] * model.hessian[(p / 3 * 3 + j) * dim + q / 3 * 3 + l] * r.m[q % 3][l];
        }
      }
      out.hessian[p * dim + q] = sum;
    }
  }
  return out;
}

// The model with its atoms renumbered: atom k of the result is atom
// order[k] of the model.
inline Model renumbered(const Model& model, const std::vector<std::size_t>& order) {
  Model out = model;
  const std::size_t dim = 3 * order.size();
  for (std::size_t k = 0; k < order.size(); ++k) {
    out.molecule.masses[k] = model.molecule.masses[order[k]];
    for (std::size_t g = 0; g < 3; ++g) {
      out.molecule.coords[3 * k + g] = model.molecule.coords[3 * order[k] + g];
    }
  }
  for (std::size_t p = 0; p < dim; ++p) {
    for (std::size_t q = 0; q < dim; ++q) {
      out.hessian[p * dim + q] =
          model.hessian[(3 * order[p / 3] + p % 3) * dim + 3 * order[q / 3] + q % 3];
    }
  }
  return out;
}

}  // namespace test_force_field
