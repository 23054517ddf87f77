// rotor: the proper symmetry rotations of a geometry, the permutations of
// identical nuclei they make, and the rotational symmetry number.
#pragma once

#include <cstdint>
#include <vector>

#include "rotor/frame.h"

namespace rotor {

// How far, in angstrom, a rotated atom may land from an atom of its nuclide
// for the rotation to count as a symmetry, unless one is given.
inline constexpr double default_symmetry_tolerance = 0.01;

// One symmetry rotation about the centre of mass.
struct SymmetryRotation {
  // The rotation in the principal axes a, b, c of principal_frame: an atom
  // at x (a, b, c) goes to R x, R row by row at matrix[3 i + j].
  double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Atom k goes onto atom image[k], an atom of the same nuclide.
  std::vector<std::int32_t> image;
};

struct MoleculeSymmetry {
  // The group, the identity first. For a linear molecule, whose rotations
  // about its axis are symmetries at every angle, only the identity and,
  // when the molecule is centrosymmetric, the C2 about an axis across it.
  std::vector<SymmetryRotation> rotations;
  bool linear = false;     // every atom within the tolerance of the a axis
  bool spherical = false;  // the group has two or more axes of order 3 or more
  // The principal frame the matrices are in, as principal_frame gives it.
  double com[3] = {0, 0, 0};
  double axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

  // The rotational symmetry number: the order of the group.
  std::int32_t symmetry_number() const { return static_cast<std::int32_t>(rotations.size()); }
};

// The proper rotations that map every atom within `tolerance` angstrom of
// an atom of the same nuclide, and the group they generate. Atoms are the
// same nuclide when their masses are equal, which a mass that names no
// nuclide shares only with atoms of that same mass. The principal axes
// bound the candidates: for an asymmetric top, the C2 about each axis; for a
// symmetric top, the Cn about its axis and the C2 across it; for a spherical
// top, the rotations that take two atoms onto two atoms of theirs. Throws
// Error for a tolerance that is not a finite number above 0, and for atoms
// as check_atoms refuses them.
MoleculeSymmetry find_symmetry(const Frame& frame, double tolerance = default_symmetry_tolerance);

// The geometry made exactly symmetric under the group found for it: each
// atom replaced by the mean of its images under the group's rotations,
// each mapped back, and for a linear molecule first put on its axis. A
// displacement that breaks the symmetry moves the moments of inertia only
// to second order, so this keeps what the geometry's own symmetric part
// says. The result is in the principal axes a, b, c of `symmetry`, about
// the centre of mass, natoms rows of three; `coords` are the geometry's
// own, as find_symmetry took them.
std::vector<double> symmetrized_coordinates(const MoleculeSymmetry& symmetry, const double* coords,
                                            std::int32_t natoms);

// The rotation angle, in radians from 0 to pi, and the unit axis, in the
// principal axes, of a symmetry rotation (any axis for the identity).
void rotation_axis(const SymmetryRotation& rotation, double& angle, double* axis);

// Which dipole components, along a, b and c, the group allows: a rotation
// leaves only the component along its axis, so two axes that are not
// parallel allow none.
void allowed_dipole(const MoleculeSymmetry& symmetry, bool* allowed);

}  // namespace rotor
