// Rotor types, from the constants.
#include "rotor/rotor_type.h"

#include <algorithm>
#include <cmath>

#include "rotor/error.h"

namespace rotor {
namespace {

// The tolerance scales with the larger magnitude, so the verdict is the same in any unit.
bool equal_constants(double x, double y) {
  return std::fabs(x - y) <= equal_constants_tolerance * std::max(std::fabs(x), std::fabs(y));
}

}  // namespace

void check_constants(const double* rotc) {
  const double a = rotc[0];
  const double b = rotc[1];
  const double c = rotc[2];
  // NaN fails every comparison, and so the check; inf stands for a zero
  // moment, as of a linear molecule or a single atom.
  if (!(a >= b && b >= c && c > 0.0)) {
    throw Error("rotational constants must be A >= B >= C > 0");
  }
}

// Expects A >= B >= C, as check_constants enforces; nothing is sorted here.
RotorType classify_rotor(const double* rotc) {
  const double a = rotc[0];
  const double b = rotc[1];
  const double c = rotc[2];
  // Must come before the comparisons: with A infinite, both sides of the tolerance test are
  // infinite for a positive tolerance, and A would pass as equal to a finite B.
  if (std::isinf(a)) {
    return RotorType::linear;
  }
  const bool ab = equal_constants(a, b);
  const bool bc = equal_constants(b, c);
  if (ab && bc) {
    return RotorType::spherical_top;
  }
  if (bc) {
    return RotorType::prolate_symmetric_top;
  }
  if (ab) {
    return RotorType::oblate_symmetric_top;
  }
  return RotorType::asymmetric_top;
}

// The linear case leaves the switch for the final return, which also serves a value outside the
// enumerators.
const char* rotor_type_name(RotorType type) {
  switch (type) {
    case RotorType::linear:
      break;
    case RotorType::spherical_top:
      return "spherical top";
    case RotorType::prolate_symmetric_top:
      return "prolate symmetric top";
    case RotorType::oblate_symmetric_top:
      return "oblate symmetric top";
    case RotorType::asymmetric_top:
      return "asymmetric top";
  }
  return "linear";
}

// Tops equal within tolerance get exactly -1 or 1; otherwise B's place between C and A decides: 5,
// 3, 2 gives (6 - 5 - 2) / 3 = -1/3.
double ray_kappa(const double* rotc) {
  switch (classify_rotor(rotc)) {
    case RotorType::prolate_symmetric_top:
      return -1.0;
    case RotorType::oblate_symmetric_top:
      return 1.0;
    case RotorType::asymmetric_top:
      return (2 * rotc[1] - rotc[0] - rotc[2]) / (rotc[0] - rotc[2]);
    case RotorType::linear:
    case RotorType::spherical_top:
      break;
  }
  // With A = B = C the quotient would be 0 / 0.
  return std::nan("");
}

}  // namespace rotor
