// One frame, as the modes of rotconst share it.
#pragma once

#include <cstdint>

#include "rotor/molecule.h"
#include "rotor/read_frames.h"

namespace app {

inline constexpr std::int32_t ndim = 3;

using Frame = rotor::FrameView;

// The rotational constants in GHz of the frame, on the threads the reader
// lends it; a frame not held is one whose blocks went to `blocked`.
inline void frame_constants(const Frame& f, rotor::BlockedConstants& blocked, double* rotc) {
  if (!f.held()) {
    blocked.take(rotc);
    return;
  }
  rotor::rotational_constants(f, rotc, f.threads, f.pool);
}

}  // namespace app
