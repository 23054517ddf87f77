// The arrays of one frame, as the modes of rotconst share them.
#pragma once

#include <cstdint>
#include <vector>

#include "rotor/rotor.h"

namespace app {

inline constexpr std::int32_t ndim = 3;

// Reused from frame to frame, so that reading allocates nothing once they
// have grown to the largest frame.
struct Geometry {
  std::vector<char> symbols;
  std::vector<double> masses;
  std::vector<double> coords;

  std::int32_t natoms() const { return static_cast<std::int32_t>(symbols.size()); }
};

// The rotational constants in GHz of the geometry's coordinates with
// `masses` (the geometry's own, or a copy with some changed).
inline void constants_of(const Geometry& g, const double* masses, double* rotc) {
  double com[3];
  rotor::calc_com(g.coords.data(), masses, com, g.natoms(), ndim);
  rotor::calc_rotc(masses, g.coords.data(), com, rotc, g.natoms(), ndim);
}

}  // namespace app
