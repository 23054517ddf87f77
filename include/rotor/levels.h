// rotor: the rotational levels of one J, rigid or with centrifugal distortion.
// Constants are in MHz, A >= B >= C, as calc_rotc gives them times 1000.
#pragma once

#include <cstdint>
#include <vector>

#include "rotor/distortion.h"
#include "rotor/spectral_line.h"

namespace rotor {

// The levels of one J of the asymmetric rotor H = A Ja^2 + B Jb^2 + C Jc^2
// (representation I^r), from its four Wang blocks, each tridiagonal. Level
// i of the 2J+1 is the one with tau = Ka - Kc = i - J.
struct LevelsOfJ {
  std::int32_t j = 0;
  std::vector<double> energy;  // MHz above 0_00, by level
  // With vectors asked for: level i's eigenvector in the symmetric-top
  // basis |J K>, K = -J..J, at vectors[(K + J) + i * (2J + 1)].
  std::vector<double> vectors;
};

// The label of level i of J: Ka = (i + 1) / 2, Kc = J - i / 2.
inline RotorLevel level_label(std::int32_t j, std::int32_t i) {
  return {j, (i + 1) / 2, j - i / 2};
}

// The levels of J for constants `abc` (finite, A >= B >= C >= 0).
LevelsOfJ rotor_levels(const double* abc, std::int32_t j, bool vectors);

// The same with centrifugal distortion: each Wang block, banded (K to
// K +- 2 in the A reduction, to K +- 6 in the S reduction), by LAPACK's
// dsbev; the sorted eigenvalues of a block take its labels in order of tau,
// as the rigid rotor's do. Throws Error naming J when a level comes out
// infinite, or at or below 0_00: constants too large for that J.
LevelsOfJ rotor_levels(const double* abc, std::int32_t j, bool vectors,
                       const Distortion& distortion);

}  // namespace rotor
