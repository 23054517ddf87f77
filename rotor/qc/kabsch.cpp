/*
 * Fits one geometry onto another by centring both, decomposing their 3 x 3 covariance and building
 * the rotation from its singular vectors, then measures the distance left. The matrices passed to
 * LAPACK are column-major while the Rotation returned is row-major, so the index order changes
 * between them.
 */
#include "rotor/qc/kabsch.h"

#include <cmath>

#include "rotor/error.h"
#include "rotor/physics/lapack.h"

namespace rotor::detail {
namespace {

std::array<double, 3> centroid(std::span<const double> xyz, std::size_t natoms) {
  std::array<double, 3> c{0.0, 0.0, 0.0};
  for (std::size_t k = 0; k < natoms; ++k) {
    for (std::size_t j = 0; j < 3; ++j) {
      c[j] += xyz[3 * k + j];
    }
  }
  for (double& x : c) {
    x /= static_cast<double>(natoms);
  }
  return c;
}

double determinant(const Rotation& m) {
  return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
         m[2] * (m[3] * m[7] - m[4] * m[6]);
}

}  // namespace

Rotation best_rotation(std::span<const double> from, std::span<const double> to, std::size_t natoms,
                       double& rms) {
  const std::array<double, 3> cf = centroid(from, natoms);
  const std::array<double, 3> ct = centroid(to, natoms);
  // The covariance H = sum (to - ct)(from - cf)^T, column-major for LAPACK:
  // H(i, j) at h[i + 3 j].
  double h[9] = {};
  for (std::size_t k = 0; k < natoms; ++k) {
    for (std::size_t i = 0; i < 3; ++i) {
      for (std::size_t j = 0; j < 3; ++j) {
        h[i + 3 * j] += (to[3 * k + i] - ct[i]) * (from[3 * k + j] - cf[j]);
      }
    }
  }
  // H = U S V^T; the rotation is U D V^T, with D = diag(1, 1, det(U V^T))
  // so that a reflection is never taken for a rotation.
  const int three = 3;
  double s[3];
  double u[9];
  double vt[9];
  double work[64];
  const int lwork = 64;
  int info = 0;
  // The two trailing 1s are the lengths of the "A" arguments, which Fortran takes hidden at the
  // end. The call overwrites h.
  dgesvd_("A", "A", &three, &three, h, &three, s, u, &three, vt, &three, work, &lwork, &info, 1, 1);
  if (info != 0) {
    throw Error("the rotation between two orientations cannot be found");
  }
  Rotation r{};
  // The first pass tries D = 1. If that product is a reflection, the second flips the sign of the
  // last singular direction; dgesvd sorts singular values in descending order, so this one costs
  // the fit least, and nothing for a planar geometry, where it is zero.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < 3; ++i) {
      for (std::size_t j = 0; j < 3; ++j) {
        double sum = 0.0;
        for (std::size_t k = 0; k < 3; ++k) {
          const double d = k == 2 && pass == 1 ? -1.0 : 1.0;
          sum += u[i + 3 * k] * d * vt[k + 3 * j];
        }
        r[3 * i + j] = sum;
      }
    }
    // The product is orthogonal, its determinant +1 or -1 up to rounding, so the sign alone
    // decides.
    if (determinant(r) > 0.0) {
      break;
    }
  }
  double squares = 0.0;
  for (std::size_t k = 0; k < natoms; ++k) {
    for (std::size_t i = 0; i < 3; ++i) {
      double x = ct[i];
      for (std::size_t j = 0; j < 3; ++j) {
        x += r[3 * i + j] * (from[3 * k + j] - cf[j]);
      }
      squares += (x - to[3 * k + i]) * (x - to[3 * k + i]);
    }
  }
  rms = std::sqrt(squares / static_cast<double>(natoms));
  return r;
}

// Turns about the origin with no centroid shift, as suits a free vector such as a dipole.
std::array<double, 3> rotated(const Rotation& r, const std::array<double, 3>& v) {
  return {r[0] * v[0] + r[1] * v[1] + r[2] * v[2], r[3] * v[0] + r[4] * v[1] + r[5] * v[2],
          r[6] * v[0] + r[7] * v[1] + r[8] * v[2]};
}

}  // namespace rotor::detail
