// The levels of a J one Wang block at a time, so that the four blocks of a
// high J are found on four threads. Internal to the library.
#pragma once

#include <cstdint>

#include "rotor/distortion.h"
#include "rotor/levels.h"

namespace rotor::detail {

inline constexpr int wang_blocks = 4;  // E+, E-, O+, O-

// The levels of J, all 0, with room for their vectors when asked.
LevelsOfJ empty_levels(std::int32_t j, bool vectors);

// Fills in `out` (from empty_levels) the energies and, if it has room for
// them, the vectors of the levels of Wang block `block` (0 to 3), which no
// other block's touch: the four blocks, in any order or at once, give the
// levels rotor_levels gives, to the bit. Throws Error as rotor_levels does
// for that block.
void wang_block_levels(const double* abc, const Distortion& distortion, int block, LevelsOfJ& out);

}  // namespace rotor::detail
