// One frame, as the modes of rotconst share it.
#pragma once

#include <cstdint>

#include "rotor/rotor.h"

namespace app {

inline constexpr std::int32_t ndim = 3;

using Frame = rotor::FrameView;

// The rotational constants in GHz of the frame's coordinates with `masses`
// (the frame's own, or a copy with some changed).
inline void constants_of(const Frame& f, const double* masses, double* rotc) {
  rotor::rotational_constants(masses, f.coords, f.natoms, rotc, f.threads);
}

}  // namespace app
