// rotor: centre of mass, inertia tensor, principal moments and rotational
// constants.
#pragma once

#include <cstdint>

#include "rotor/frame.h"
#include "rotor/worker_pool.h"

namespace rotor {

// h / (8 pi^2) in GHz u angstrom^2: B = conversion / I turns a moment of
// inertia in u angstrom^2 into a rotational constant in GHz. The README and
// the manual give this value as the one the constants are defined by, so that
// every digit printed can be checked against them; it is about 2.3e-5
// relative above the one from the CODATA 2018 constants (505.379009), and a
// constant from those converts by the ratio of the two.
inline constexpr double rotc_conversion = 505.39085495994243;

// Largest magnitude accepted for a coordinate, in angstrom. Far beyond any
// real geometry, and small enough that no sum of squares over 2^31 atoms can
// overflow a double.
inline constexpr double max_coordinate = 1e100;

// The sums over the atoms below (centre of mass, tensor, constants) are
// taken in blocks of 65,536 atoms, each in atom order, and the blocks' sums
// are added in block order. So the results are the same, bit for bit, for
// any `threads`: with more than one (as thread_count reads it), the blocks
// of a large molecule are shared among that many threads, of `pool` when
// one is lent, else of a pool made for the call. A molecule of up to
// 65,536 atoms is one block, summed in one pass.

// Mass-weighted centre of the atoms, written to com[0..2].
void calc_com(const double* coords, const double* masses, double* com, std::int32_t natoms,
              std::int32_t ndim, int threads = 1, WorkerPool* pool = nullptr);

// Euclidean distance between two points of `count` coordinates.
double distance(const double* a, const double* b, std::int32_t count);

// Element (i, j), i and j in 0..2, of the inertia tensor about `com`.
double calc_moi(std::int32_t i, std::int32_t j, const double* masses, const double* coords,
                const double* com, std::int32_t natoms, std::int32_t ndim);

// The whole inertia tensor about `com`, element (i, j) at tensor[i * ndim + j].
// Every element is bit-identical to calc_moi(i, j, ...).
void calc_tensor(const double* masses, const double* coords, const double* com, double* tensor,
                 std::int32_t natoms, std::int32_t ndim, int threads = 1,
                 WorkerPool* pool = nullptr);

// Packs the upper triangle of a 3 x 3 tensor (row stride 3) column by column,
// as LAPACK's packed storage with UPLO = 'U' has it.
void get_upper_t(const double* tensor, double* packed);

// Eigenvalues of a symmetric 3 x 3 tensor (row stride 3), ascending.
void calc_pmoi(const double* tensor, double* pmoi);

// Eigenvalues of a symmetric 3 x 3 tensor (row stride 3), ascending, and
// their eigenvectors: column g at axes[3 g .. 3 g + 2].
void calc_principal_axes(const double* tensor, double* pmoi, double* axes);

// The centre of mass (com[0..2]) and the principal axes that
// principal_coordinates projects on: axis g, a first, at axes[3 g .. 3 g + 2],
// a unit vector in the input's axes.
void principal_frame(const Frame& frame, double* com, double* axes);

// The atoms' coordinates in the principal axes, a (smallest moment), b and
// c, about the centre of mass, at out[3 k + g]. Signs: for a and for b, the
// first atom whose coordinate is at least 1e-4 angstrom in magnitude has it
// positive; c = a x b, so the frame is right-handed. The axes of a
// symmetric or spherical top are not unique, and any right-handed choice
// among them is as good.
void principal_coordinates(const Frame& frame, double* out);

// Rotational constants in GHz, largest first. A principal moment that is zero
// within the rounding of the computation gives inf. Needs ndim == 3.
void calc_rotc(const double* masses, const double* coords, const double* com, double* rotc,
               std::int32_t natoms, std::int32_t ndim, int threads = 1, WorkerPool* pool = nullptr);

// The moments in u angstrom^2 that three constants in GHz stand for,
// I = rotc_conversion / B, written to moments[0..2]; a constant that is inf,
// as calc_rotc gives for a moment zero within rounding, stands for 0.
void moments_of_constants(const double* rotc, double* moments);

}  // namespace rotor
