// rotor: the rotational partition function.
// Constants are in MHz, A >= B >= C, as calc_rotc gives them times 1000.
#pragma once

#include "rotor/spin_weights.h"
#include "rotor/worker_pool.h"

namespace rotor {

// The energy in MHz, above 0_00, of the lowest level whose weight is above
// 0: 0 unless the Pauli principle forbids 0_00.
double lowest_level(const double* abc, const LevelWeights& weights);

// The rotational partition function at `temperature` K, summed over every
// level, J by J, until a shell adds less than 1e-12 of what it could at
// most: sum g (2J + 1) exp(-E / kT), g the level's weight and E above the
// lowest level that exists (lowest_level). With the default weights, every
// level weighs 1 and the symmetry number is 1. A linear rotor (abc[0] inf) has the levels B J(J+1).
// With `threads` above 1 (as thread_count reads it), the levels of several J are found at once, on
// that many threads of `pool` or of a pool made for the call, to the same bits. `interrupt` is
// called between the batches of J.
//
// Where the high-temperature expansion of Q is accurate to 1e-11 by its own
// bound, it stands for the sum: a large molecule at room temperature needs
// no level beyond J = 100 or so, where the sum would take thousands.
double partition_function(const double* abc, double temperature, int threads = 1,
                          WorkerPool* pool = nullptr, const Interrupt& interrupt = {},
                          const LevelWeights& weights = LevelWeights());

// The value partition_function gives, and how it was found: by the
// expansion, with `bound` the most it may be off, relative, or by the sum
// (bound 0).
struct PartitionEstimate {
  double q = 0;
  bool expansion = false;
  double bound = 0;
};
PartitionEstimate partition_estimate(const double* abc, double temperature, int threads = 1,
                                     WorkerPool* pool = nullptr, const Interrupt& interrupt = {},
                                     const LevelWeights& weights = LevelWeights());

}  // namespace rotor
