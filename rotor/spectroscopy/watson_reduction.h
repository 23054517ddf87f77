// Watson's reductions of the quartic Hamiltonian: from the T constants of
// the force field to the constants of the A and S reduced Hamiltonians.
// Internal to the library.
#pragma once

#include "rotor/distortion.h"

namespace rotor::detail {

// The quartic Hamiltonian sum_a T_aa J_a^4 + sum_(a != b) T_ab J_a^2 J_b^2
// in the axes (z, x, y) of a representation, kHz: T_aa = tau_aaaa / 4 and
// T_ab = (tau_aabb + 2 tau_abab) / 4.
struct QuarticT {
  double zz = 0, xx = 0, yy = 0, xz = 0, yz = 0, xy = 0;
};

// The combinations of the T constants that stand before the operators J^4,
// J^2 J_z^2, J_z^4, J^2 (J_x^2 - J_y^2), [J_z^2, J_x^2 - J_y^2]_+ and
// (J_x^2 - J_y^2)^2, kHz.
struct TCombinations {
  double t400 = 0, t220 = 0, t040 = 0, t202 = 0, t022 = 0, t004 = 0;
};

TCombinations t_combinations(const QuarticT& t);

// The A reduction, with sigma = (2 B_z - B_x - B_y) / (B_x - B_y): finite,
// so not for a prolate symmetric top in I^r.
Distortion a_reduction(const TCombinations& t, double sigma);

// The S reduction. An infinite sigma (a symmetric top about z) drops the
// terms in T022 / sigma and gives d1 = d2 = 0.
Distortion s_reduction(const TCombinations& t, double sigma);

}  // namespace rotor::detail
