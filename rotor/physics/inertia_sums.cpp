/*
 * Sums masses, centres, inertia tensors and centred second moments over the atoms, and turns the
 * centred sums into rotational constants. The sums run through by_blocks, which cuts the atoms at
 * multiples of sum_block_atoms, has each block summed on its own and joins the results with the
 * add overload of their type. Neither the cuts nor the order of joining depends on the threads, so
 * the rounding does not either. tensor_sums and moment_sum take a centre from the caller, while
 * centred_sums finds its own block by block, and its result is what constants_of_sums expects.
 */
#include "rotor/physics/inertia_sums.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "rotor/inertia.h"
#include "rotor/worker_pool.h"
#include "rotor/threads/jobs.h"

namespace rotor::detail {
namespace {

std::ptrdiff_t row(std::int64_t k, std::int32_t ndim) {
  return static_cast<std::ptrdiff_t>(k) * ndim;
}

// Rounds up: 0 atoms make 0 blocks, sum_block_atoms make 1, and one atom more makes 2.
std::int64_t block_count(std::int32_t natoms) {
  return (static_cast<std::int64_t>(natoms) + sum_block_atoms - 1) / sum_block_atoms;
}

// The atoms of block b: [first, last).
struct Block {
  std::int64_t first;
  std::int64_t last;
};
// The minimum cuts the last block short. With natoms 0, block 0 is the empty [0, 0), so by_blocks
// can sum it and get zeros.
Block block(std::int64_t b, std::int32_t natoms) {
  return {b * sum_block_atoms, std::min<std::int64_t>(natoms, (b + 1) * sum_block_atoms)};
}

MassSums block_mass(const double* coords, const double* masses, Block atoms, std::int32_t ndim) {
  MassSums s;
  for (std::int64_t k = atoms.first; k < atoms.last; ++k) {
    const double m = masses[k];
    const double* r = coords + row(k, ndim);
    s.total += m;
    s.x += m * r[0];
    s.y += m * r[1];
    s.z += m * r[2];
  }
  return s;
}

void add(MassSums& into, const MassSums& b) {
  into.total += b.total;
  into.x += b.x;
  into.y += b.y;
  into.z += b.z;
}

TensorSums block_tensor(const double* masses, const double* coords, const double* com, Block atoms,
                        std::int32_t ndim) {
  TensorSums s;
  for (std::int64_t k = atoms.first; k < atoms.last; ++k) {
    const double m = masses[k];
    const double* r = coords + row(k, ndim);
    const double x = r[0] - com[0];
    const double y = r[1] - com[1];
    const double z = r[2] - com[2];
    const double d2 = x * x + y * y + z * z;
    // A diagonal element leaves out its own axis. A unit mass at (1, 2, 3) from com has d2 = 14
    // and adds 13, 10 and 5 to the diagonal, and -2, -3 and -6 to xy, xz and yz.
    s.xx += m * (d2 - x * x);
    s.yy += m * (d2 - y * y);
    s.zz += m * (d2 - z * z);
    s.xy += m * -(x * y);
    s.xz += m * -(x * z);
    s.yz += m * -(y * z);
    const double weight = std::fabs(m);
    s.mass += weight;
    // These keep the sign of m, since they must cancel about the true centre; what is left
    // measures how far com is off.
    s.ox += m * x;
    s.oy += m * y;
    s.oz += m * z;
    const double reach = std::fabs(r[0]) + std::fabs(r[1]) + std::fabs(r[2]);
    s.reach2 += weight * reach * reach;
    s.spread += weight * d2;
  }
  return s;
}

void add(TensorSums& into, const TensorSums& b) {
  into.xx += b.xx;
  into.yy += b.yy;
  into.zz += b.zz;
  into.xy += b.xy;
  into.xz += b.xz;
  into.yz += b.yz;
  into.mass += b.mass;
  into.ox += b.ox;
  into.oy += b.oy;
  into.oz += b.oz;
  into.reach2 += b.reach2;
  into.spread += b.spread;
}

// Lets by_blocks join the plain doubles of moment_sum.
void add(double& into, double b) {
  into += b;
}

// Each block's sums by `sum_block(block)`, on up to `threads` threads of
// `pool` (or of one made for the call), then added in block order. One
// block needs neither a list nor a thread, which keeps a small molecule free
// of allocations.
template <typename Sums, typename SumBlock>
Sums by_blocks(std::int32_t natoms, int threads, WorkerPool* pool, const SumBlock& sum_block) {
  const std::int64_t blocks = block_count(natoms);
  if (blocks <= 1) {
    return sum_block(block(0, natoms));
  }
  std::vector<Sums> partial(static_cast<std::size_t>(blocks));
  // Threads get separate ranges of b and write only those elements of partial, so they need no
  // lock.
  const auto run = [&](std::int64_t from, std::int64_t to) {
    for (std::int64_t b = from; b < to; ++b) {
      partial[static_cast<std::size_t>(b)] = sum_block(block(b, natoms));
    }
  };
  // A thread is worth using for two blocks or more.
  const auto workers =
      threads == 1 ? 1
                   : static_cast<int>(std::min<std::int64_t>(thread_count(threads), blocks / 2));
  PoolLease lease(pool, workers);
  const int n = lease.threads();
  // Neighbouring ranges share a bound, so no block is missed or summed twice: 5 blocks on 2
  // threads split into [0, 2) and [2, 5). The split uses the lease's own count n, not the number
  // asked for.
  lease.run([&](int t) { run(blocks * t / n, blocks * (t + 1) / n); });
  // Joined by one thread in block order, because floating-point addition depends on its order;
  // adding blocks as threads finish would change the last bits from run to run.
  Sums total = partial[0];
  for (std::size_t b = 1; b < partial.size(); ++b) {
    add(total, partial[b]);
  }
  return total;
}

}  // namespace

MassSums mass_sums(const double* coords, const double* masses, std::int32_t natoms,
                   std::int32_t ndim, int threads, WorkerPool* pool) {
  return by_blocks<MassSums>(natoms, threads, pool,
                             [&](Block atoms) { return block_mass(coords, masses, atoms, ndim); });
}

// Here masses come before coords, the reverse of mass_sums. Both are const double*, so the
// compiler does not catch a swap.
TensorSums tensor_sums(const double* masses, const double* coords, const double* com,
                       std::int32_t natoms, std::int32_t ndim, int threads, WorkerPool* pool) {
  return by_blocks<TensorSums>(natoms, threads, pool, [&](Block atoms) {
    return block_tensor(masses, coords, com, atoms, ndim);
  });
}

double moment_sum(std::int32_t i, std::int32_t j, const double* masses, const double* coords,
                  const double* com, std::int32_t natoms, std::int32_t ndim) {
  return by_blocks<double>(natoms, 1, nullptr, [&](Block atoms) {
    double sum = 0.0;
    for (std::int64_t k = atoms.first; k < atoms.last; ++k) {
      const double m = masses[k];
      const double* r = coords + row(k, ndim);
      // For i == j the product is the part of the squared distance along the axis, taken off
      // below; otherwise it enters negated. A unit mass at (1, 2, 3) from com gives 14 - 1 = 13
      // for (0, 0) and -2 for (0, 1).
      const double p = (r[i] - com[i]) * (r[j] - com[j]);
      if (i == j) {
        const double dx = com[0] - r[0];
        const double dy = com[1] - r[1];
        const double dz = com[2] - r[2];
        sum += m * (dx * dx + dy * dy + dz * dz - p);
      } else {
        sum += m * -p;
      }
    }
    return sum;
  });
}

CentredSums centred_block(const double* masses, const double* coords, std::int64_t first,
                          std::int64_t last, std::int32_t ndim) {
  CentredSums out;
  double total = 0.0;
  double first_moment[3] = {0, 0, 0};
  for (std::int64_t k = first; k < last; ++k) {
    const double m = masses[k];
    const double* r = coords + row(k, ndim);
    total += m;
    first_moment[0] += m * r[0];
    first_moment[1] += m * r[1];
    first_moment[2] += m * r[2];
  }
  out.mass = total;
  out.atoms = last - first;
  out.blocks = 1;
  // There is no centroid to divide out, so the centroid, moments and bounds stay 0, and only the
  // mass and the counts are passed on.
  if (total == 0.0) {
    return out;
  }
  const double c[3] = {first_moment[0] / total, first_moment[1] / total, first_moment[2] / total};
  // Sums in locals: the arrays are doubles too, so sums kept in `out`
  // would go through memory at every atom.
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0;
  double residual[3] = {0, 0, 0};
  double spread = 0, reach2 = 0;
  // Measuring from the centroid avoids the difference of two large sums. Unit masses at x = 1000
  // and 1001 give 0.25 + 0.25 = 0.5 here, where raw squares would give 2002001 - 2002000.5.
  for (std::int64_t k = first; k < last; ++k) {
    const double m = masses[k];
    const double* r = coords + row(k, ndim);
    const double x = r[0] - c[0];
    const double y = r[1] - c[1];
    const double z = r[2] - c[2];
    s0 += m * (x * x);
    s1 += m * (y * y);
    s2 += m * (z * z);
    s3 += m * (x * y);
    s4 += m * (x * z);
    s5 += m * (y * z);
    residual[0] += m * x;
    residual[1] += m * y;
    residual[2] += m * z;
    const double weight = std::fabs(m);
    spread += weight * (x * x + y * y + z * z);
    const double reach = std::fabs(r[0]) + std::fabs(r[1]) + std::fabs(r[2]);
    reach2 += weight * reach * reach;
  }
  out.s[0] = s0;
  out.s[1] = s1;
  out.s[2] = s2;
  out.s[3] = s3;
  out.s[4] = s4;
  out.s[5] = s5;
  out.spread = spread;
  out.reach2 = reach2;
  // The centroid of the first pass is off by residual / M; moved there,
  // the second moments lose residual residual^T / M.
  const double d[3] = {residual[0] / total, residual[1] / total, residual[2] / total};
  for (int i = 0; i < 3; ++i) {
    out.c[i] = c[i] + d[i];
  }
  // Moving the centre by d takes M d d^T off the moments, and residual is M d. With M = 4 and
  // residual 2, d is 0.5 and the moment loses 1.
  out.s[0] -= residual[0] * d[0];
  out.s[1] -= residual[1] * d[1];
  out.s[2] -= residual[2] * d[2];
  out.s[3] -= residual[0] * d[1];
  out.s[4] -= residual[0] * d[2];
  out.s[5] -= residual[1] * d[2];
  // Rounding could take a spread near 0 below it, and constants_of_sums takes the square root of
  // the total spread.
  out.spread =
      std::max(0.0, out.spread - (residual[0] * d[0] + residual[1] * d[1] + residual[2] * d[2]));
  return out;
}

void combine(CentredSums& into, const CentredSums& b) {
  // A default CentredSums has no blocks, so it can start a run of combines and simply becomes the
  // first block.
  if (into.blocks == 0) {
    into = b;
    return;
  }
  const double total = into.mass + b.mass;
  if (total != 0.0 && into.mass != 0.0 && b.mass != 0.0) {
    const double delta[3] = {b.c[0] - into.c[0], b.c[1] - into.c[1], b.c[2] - into.c[2]};
    // The weight that carries both parts to their common centroid. Masses 2 and 6 with centroids
    // at x = 0 and 4 give w = 1.5, which adds 1.5 * 16 = 24; the centroid moves to 3, and 2 * 9 +
    // 6 * 1 is 24 too.
    const double w = into.mass * b.mass / total;
    into.s[0] += b.s[0] + w * delta[0] * delta[0];
    into.s[1] += b.s[1] + w * delta[1] * delta[1];
    into.s[2] += b.s[2] + w * delta[2] * delta[2];
    into.s[3] += b.s[3] + w * delta[0] * delta[1];
    into.s[4] += b.s[4] + w * delta[0] * delta[2];
    into.s[5] += b.s[5] + w * delta[1] * delta[2];
    into.spread += b.spread + w * (delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2]);
    for (int i = 0; i < 3; ++i) {
      into.c[i] += delta[i] * (b.mass / total);
    }
  } else if (into.mass == 0.0) {
    // Without mass, into has no centroid worth keeping, so b's replaces it and no shift term
    // arises. If b alone has no mass, neither branch runs and into keeps its centroid and moments.
    std::copy(b.c, b.c + 3, into.c);
    for (int i = 0; i < 6; ++i) {
      into.s[i] += b.s[i];
    }
    into.spread += b.spread;
  }
  // Set last, since the tests, w and the centroid's step need the mass as it was before b.
  into.mass = total;
  into.reach2 += b.reach2;
  into.atoms += b.atoms;
  into.blocks += b.blocks;
}

// Blocks in order, as by_blocks adds them.
void add(CentredSums& into, const CentredSums& b) {
  combine(into, b);
}

CentredSums centred_sums(const double* masses, const double* coords, std::int32_t natoms,
                         std::int32_t ndim, int threads, WorkerPool* pool) {
  return by_blocks<CentredSums>(natoms, threads, pool, [&](Block atoms) {
    return centred_block(masses, coords, atoms.first, atoms.last, ndim);
  });
}

void constants_of_moments(const double* pmoi, double zero_moment, double* rotc) {
  for (int k = 0; k < 3; ++k) {
    // The absolute value catches a zero moment that rounding made slightly negative. With <=, an
    // atom at the origin, whose moments and bound are all 0, gives inf without a division by zero.
    // A NaN moment fails the comparison and stays NaN.
    rotc[k] = std::fabs(pmoi[k]) <= zero_moment ? std::numeric_limits<double>::infinity()
                                                : rotc_conversion / pmoi[k];
  }
}

void constants_of_sums(const CentredSums& sums, double* rotc) {
  const double* s = sums.s;
  const double trace = s[0] + s[1] + s[2];
  // The inertia tensor is the trace times the identity, less the second moments: xx, yy, zz of 1,
  // 4, 9 give a diagonal of 13, 10, 5.
  const double tensor[9] = {trace - s[0], -s[3], -s[4], -s[3],       trace - s[1],
                            -s[5],        -s[4], -s[5], trace - s[2]};
  double pmoi[3];
  calc_pmoi(tensor, pmoi);
  // As for the one-pass sums (see calc_rotc): the rounding of the sums and
  // of dspevd, a few (n + 2) eps of the spread; the centroids, good to
  // (n + 1) eps sqrt(3 spread / M) after their correction; and the
  // coordinates' own rounding, eps^2 sum m |r|_1^2, met again at each
  // combination of two blocks' centroids.
  const double eps = std::numeric_limits<double>::epsilon();
  const double n = static_cast<double>(sums.atoms);
  double zero_moment = 16.0 * (n + 2.0) * eps * sums.spread +
                       4.0 * (static_cast<double>(sums.blocks) + 1.0) * eps * eps * sums.reach2;
  // Guards the division and the square root; without a positive mass the bound keeps its first two
  // terms.
  if (sums.mass > 0.0) {
    const double off = (n + 1.0) * eps * std::sqrt(3.0 * sums.spread / sums.mass);
    zero_moment += 4.0 * sums.mass * off * off;
  }
  constants_of_moments(pmoi, zero_moment, rotc);
}

}  // namespace rotor::detail
