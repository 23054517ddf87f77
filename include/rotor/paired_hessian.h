// rotor: a Hessian from one file for the geometry of another, as a frequency
// job's Hessian goes with the optimised geometry beside it.
#pragma once

#include <string_view>
#include <vector>

#include "rotor/frame.h"
#include "rotor/qc_output.h"

namespace rotor {

// How far, in angstrom, an atom of the Hessian's own geometry may lie from
// its place in the other geometry once the two are laid on each other: the
// rounding of a geometry printed to 4 or 5 decimals, and far below any
// change of structure.
inline constexpr double paired_geometry_tolerance = 1e-4;

// The Hessian of `source` (hartree/bohr^2) along the axes of `geometry`,
// read from the file `name`. The atoms must be the same in number and, where
// both say, in element. Where `source` has a geometry of its own, it must
// be `geometry` after removing the centre and a rotation (Kabsch's fit) to
// paired_geometry_tolerance, and the Hessian is turned by that rotation;
// xtb's, which has none, is taken as along the axes of `geometry`. Throws
// Error naming what differs: the counts, the first atom of another element,
// the atom farthest from its place.
std::vector<double> paired_hessian(const Frame& geometry, const QcFrame& source,
                                   std::string_view name);

}  // namespace rotor
