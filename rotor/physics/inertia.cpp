#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "rotor/error.h"
#include "rotor/inertia.h"
#include "rotor/physics/inertia_sums.h"
#include "rotor/physics/lapack.h"

namespace rotor {
namespace {

void store_tensor(const detail::TensorSums& s, double* tensor, std::int32_t ndim) {
  double* t0 = tensor;
  double* t1 = tensor + ndim;
  double* t2 = tensor + 2 * ndim;
  t0[0] = s.xx;
  t0[1] = s.xy;
  t0[2] = s.xz;
  t1[0] = s.xy;
  t1[1] = s.yy;
  t1[2] = s.yz;
  t2[0] = s.xz;
  t2[1] = s.yz;
  t2[2] = s.zz;
}

}  // namespace

void calc_com(const double* coords, const double* masses, double* com, std::int32_t natoms,
              std::int32_t ndim, int threads, WorkerPool* pool) {
  const detail::MassSums s = detail::mass_sums(coords, masses, natoms, ndim, threads, pool);
  com[0] = s.x / s.total;
  com[1] = s.y / s.total;
  com[2] = s.z / s.total;
}

double distance(const double* a, const double* b, std::int32_t count) {
  double sum = 0.0;
  for (std::int32_t i = 0; i < count; ++i) {
    const double d = a[i] - b[i];
    sum += d * d;
  }
  return std::sqrt(sum);
}

double calc_moi(std::int32_t i, std::int32_t j, const double* masses, const double* coords,
                const double* com, std::int32_t natoms, std::int32_t ndim) {
  return detail::moment_sum(i, j, masses, coords, com, natoms, ndim);
}

void calc_tensor(const double* masses, const double* coords, const double* com, double* tensor,
                 std::int32_t natoms, std::int32_t ndim, int threads, WorkerPool* pool) {
  store_tensor(detail::tensor_sums(masses, coords, com, natoms, ndim, threads, pool), tensor, ndim);
}

void get_upper_t(const double* tensor, double* packed) {
  packed[0] = tensor[0];
  packed[1] = tensor[1];
  packed[2] = tensor[4];
  packed[3] = tensor[2];
  packed[4] = tensor[5];
  packed[5] = tensor[8];
}

namespace {

// dspevd on the packed upper triangle of a 3 x 3 tensor: the eigenvalues,
// ascending, and with JOBZ 'V' the eigenvectors in z. The workspace is the
// least LAPACK asks for: 2N and 1 for eigenvalues only, 1 + 6N + N^2 and
// 3 + 5N with eigenvectors.
void solve_packed(char jobz, const double* tensor, double* w, double* z) {
  double packed[6];
  get_upper_t(tensor, packed);
  const char uplo = 'U';
  const int n = 3;
  const int ldz = 3;
  const bool vectors = jobz == 'V';
  double work[1 + 6 * 3 + 9];
  const int lwork = vectors ? 1 + 6 * 3 + 9 : 2 * 3;
  int iwork[3 + 5 * 3];
  const int liwork = vectors ? 3 + 5 * 3 : 1;
  int info = 0;
  dspevd_(&jobz, &uplo, &n, packed, w, z, &ldz, work, &lwork, iwork, &liwork, &info, 1, 1);
  // A negative INFO, an illegal argument, comes back only from an xerbla_
  // that returns, as the program's does; LAPACK's own stops the process.
  if (info != 0) {
    throw Error(std::string(vectors ? "eigenvector" : "eigenvalue") +
                " computation failed, dspevd info " + std::to_string(info));
  }
}

}  // namespace

void calc_pmoi(const double* tensor, double* pmoi) {
  double z[9];  // not referenced for eigenvalues only
  solve_packed('N', tensor, pmoi, z);
}

void calc_principal_axes(const double* tensor, double* pmoi, double* axes) {
  solve_packed('V', tensor, pmoi, axes);
}

void calc_rotc(const double* masses, const double* coords, const double* com, double* rotc,
               std::int32_t natoms, std::int32_t ndim, int threads, WorkerPool* pool) {
  if (ndim != 3) {
    throw Error("calc_rotc needs 3 coordinates per atom, got " + std::to_string(ndim));
  }
  const detail::TensorSums sums =
      detail::tensor_sums(masses, coords, com, natoms, ndim, threads, pool);
  double tensor[9];
  store_tensor(sums, tensor, ndim);
  double pmoi[3];
  calc_pmoi(tensor, pmoi);
  // A moment is zero within rounding when it is below the error bound of its
  // computation. Each displacement r - com is rounded relative to itself, and
  // the sums over n atoms and dspevd add errors below a few (n + 2) eps times
  // the spread sum m |r - com|^2. The centre itself is off by d, which the
  // sums measure: d = sum m (r - com) / M, itself good to (n + 1) eps
  // sum m |r - com|_1 / M, at most (n + 1) eps sqrt(3 spread / M); and a
  // centre off by d changes the moments by at most M |d|^2. The coordinates
  // as read are off their decimals by eps |r|_1 each, which makes at most
  // eps^2 sum m |r|_1^2 of a zero moment. Below the sum, four times over,
  // the moment is noise (the zero moment of a linear molecule, the moments
  // of a single atom), and its constant is infinite; a real moment, however
  // small against the molecule's size or its distance from the origin,
  // stays finite.
  const double eps = std::numeric_limits<double>::epsilon();
  const double n = static_cast<double>(natoms);
  double zero_moment = 16.0 * (n + 2.0) * eps * sums.spread + 4.0 * eps * eps * sums.reach2;
  if (sums.mass > 0.0) {
    const double off =
        std::sqrt(sums.ox * sums.ox + sums.oy * sums.oy + sums.oz * sums.oz) / sums.mass +
        (n + 1.0) * eps * std::sqrt(3.0 * sums.spread / sums.mass);
    zero_moment += 4.0 * sums.mass * off * off;
  }
  detail::constants_of_moments(pmoi, zero_moment, rotc);
}

void moments_of_constants(const double* rotc, double* moments) {
  for (int k = 0; k < 3; ++k) {
    moments[k] = std::isinf(rotc[k]) ? 0.0 : rotc_conversion / rotc[k];
  }
}

}  // namespace rotor
