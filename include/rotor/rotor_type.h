// rotor: the rotor type of a set of rotational constants, and Ray's kappa.
#pragma once

namespace rotor {

// Two rotational constants count as equal when they differ by at most this
// fraction of the larger: far above the rounding of a geometry given to six
// decimals, far below any real asymmetry.
inline constexpr double equal_constants_tolerance = 1e-6;

enum class RotorType {
  linear,  // A is inf: a linear molecule, or a single atom
  spherical_top,
  prolate_symmetric_top,  // B = C
  oblate_symmetric_top,   // A = B
  asymmetric_top,
};

// Throws Error unless rotc holds rotational constants as calc_rotc gives
// them: A >= B >= C > 0, where inf stands for a zero moment.
void check_constants(const double* rotc);

// The rotor type of the constants A >= B >= C, as calc_rotc gives them.
RotorType classify_rotor(const double* rotc);

// "linear", "spherical top", "prolate symmetric top", ...
const char* rotor_type_name(RotorType type);

// Ray's asymmetry parameter (2B - A - C) / (A - C): exactly -1 for a prolate
// and +1 for an oblate symmetric top, NaN for a linear or spherical rotor.
double ray_kappa(const double* rotc);

}  // namespace rotor
