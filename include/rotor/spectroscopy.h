// rotor: isotopologues and rotor types, for the spectroscopist.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The nuclide queries these functions use were declared here once, and
// callers may still look for them here.
#include "rotor/elements.h"
#include "rotor/frame.h"

namespace rotor {

// Two rotational constants count as equal when they differ by at most this
// fraction of the larger: far above the rounding of a geometry given to six
// decimals, far below any real asymmetry.
inline constexpr double equal_constants_tolerance = 1e-6;

// A molecule with its atoms' masses chosen: a label and its constants.
struct Isotopologue {
  std::string label;
  double rotc[3];  // GHz, largest first, as rotational_constants gives them
};

// The parent, labelled "parent", then the singly substituted isotopologues:
// for each atom in order and each other natural isotope of its element by
// mass number, the parent with that atom made that isotope, labelled
// ISOTOPE@ATOM ("13C@2", atoms from 1). An atom whose mass is no nuclide's
// of the table (a mass given as a number) has no substitutions.
std::vector<Isotopologue> isotopologues(const Frame& frame);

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
