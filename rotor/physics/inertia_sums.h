// The sums over the atoms behind the centre of mass and the inertia
// tensor, in fixed blocks, so that they come out the same, bit for bit, on
// any number of threads. Internal to the library.
#pragma once

#include <cstdint>

#include "rotor/molecule.h"
#include "rotor/worker_pool.h"

namespace rotor::detail {

// Mass and mass-weighted position.
struct MassSums {
  double total = 0.0, x = 0.0, y = 0.0, z = 0.0;
};

// The six distinct tensor elements about a centre, with the sizes that bound
// the rounding errors of the computation (see calc_rotc), with |m| so that
// they stay bounds for any masses.
struct TensorSums {
  double xx = 0.0, yy = 0.0, zz = 0.0, xy = 0.0, xz = 0.0, yz = 0.0;
  double mass = 0.0;  // sum |m|
  // sum m (r - com): the centre's own error, times the mass, as far as the
  // sums can tell it.
  double ox = 0.0, oy = 0.0, oz = 0.0;
  double spread = 0.0;  // sum |m| |r - com|^2, half the trace of the tensor
  // sum |m| (|x| + |y| + |z|)^2, coordinates as read: what their rounding
  // to doubles can make of a moment that is zero.
  double reach2 = 0.0;
};

// The sums of a molecule of more atoms than one block, block by block
// about each block's own centroid, and the blocks combined pairwise in
// block order (T. F. Chan, G. H. Golub and R. J. LeVeque, Am. Stat. 37,
// 242 (1983); the parallel form of Welford's update): as good as the
// two-pass sum about the centre of mass, with no array of the whole
// molecule needed. Each block is itself summed in two passes about its
// centroid, corrected by the first moment the second pass finds.
struct CentredSums {
  double mass = 0.0;                 // sum m
  double c[3] = {0, 0, 0};           // centroid
  double s[6] = {0, 0, 0, 0, 0, 0};  // sum m d d^T: xx, yy, zz, xy, xz, yz
  double spread = 0.0;               // sum |m| |r - c|^2
  double reach2 = 0.0;               // sum |m| (|x| + |y| + |z|)^2
  std::int64_t atoms = 0;
  std::int64_t blocks = 0;
};

// One block's sums, atoms [first, last) of the arrays.
CentredSums centred_block(const double* masses, const double* coords, std::int64_t first,
                          std::int64_t last, std::int32_t ndim);

// Adds block b (the next in order) into `into`.
void combine(CentredSums& into, const CentredSums& b);

// Every block of natoms atoms, on up to `threads` threads, combined in
// block order: the same bits for any thread count.
CentredSums centred_sums(const double* masses, const double* coords, std::int32_t natoms,
                         std::int32_t ndim, int threads, WorkerPool* pool);

// The rotational constants in GHz, largest first, from centred sums: a
// moment below the error bound of the sums taken is zero, and gives inf.
void constants_of_sums(const CentredSums& sums, double* rotc);

// The constants in GHz of a principal moment list, ascending, with the
// moments at or below `zero_moment` taken as 0 (inf).
void constants_of_moments(const double* pmoi, double zero_moment, double* rotc);

// The sums over all natoms atoms. With `threads` above 1 and several
// blocks, the blocks are shared among up to that many threads of `pool`,
// or of a pool made for the call when it is nullptr.
MassSums mass_sums(const double* coords, const double* masses, std::int32_t natoms,
                   std::int32_t ndim, int threads, WorkerPool* pool);
TensorSums tensor_sums(const double* masses, const double* coords, const double* com,
                       std::int32_t natoms, std::int32_t ndim, int threads, WorkerPool* pool);

// One element (i, j) of the tensor about com, by the same blocks.
double moment_sum(std::int32_t i, std::int32_t j, const double* masses, const double* coords,
                  const double* com, std::int32_t natoms, std::int32_t ndim);

}  // namespace rotor::detail
