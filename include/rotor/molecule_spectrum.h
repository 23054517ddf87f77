// rotor: the settings of a spectrum that the geometry decides: the
// nuclear-spin weights of its levels and, unless one is given, its dipole.
#pragma once

#include <cstdint>

#include "rotor/spectrum.h"
#include "rotor/symmetry.h"

namespace rotor {

// Where the dipole of a spectrum comes from.
enum class DipoleSource {
  given,       // SpectrumOptions::dipole, along a, b, c, as it stands
  input_axes,  // GeometrySettings::dipole_xyz, projected on the principal axes
  symmetry,    // 1 D along each axis the symmetry allows, 0 along the others
};

struct GeometrySettings {
  double symmetry_tolerance = default_symmetry_tolerance;  // angstrom
  bool spin_weights = true;                                // false: every level weighs 1
  DipoleSource dipole = DipoleSource::symmetry;
  double dipole_xyz[3] = {0, 0, 0};  // debye, in the input's axes, with input_axes
};

// What apply_geometry found.
struct AppliedGeometry {
  std::int32_t symmetry_number = 1;  // 1 when the symmetry was not needed
  // The constants are those of the geometry made exactly symmetric.
  bool symmetrized = false;
};

// Sets options.weights and, unless the dipole is given, options.dipole, for
// the molecule of natoms atoms, whose constants in MHz `mhz` holds.
//
// Where the symmetry is needed (spin weights, or a dipole the symmetry
// decides), a group accepted within the tolerance is taken as exact: the
// geometry is symmetrized (symmetrized_coordinates) and its constants
// replace those in `mhz`, and its group gives the weights, the allowed
// dipole components and the symmetry number, so a geometry a hair off its
// symmetry gets the symmetric molecule's list. A dipole in the input's
// axes is projected on the principal axes of the geometry the list is made
// of, and a component below smallest_dipole in magnitude, the rounding of
// the projection, is 0; so is, with the symmetry, a component it forbids.
// With `dipole_needed` false (for the partition function alone) the dipole
// is left as it is. Throws Error when the symmetry forbids every component
// of a dipole that it decides or projects: the molecule has no rotational
// spectrum.
AppliedGeometry apply_geometry(const double* masses, const double* coords, std::int32_t natoms,
                               const GeometrySettings& settings, bool dipole_needed,
                               SpectrumOptions& options, double* mhz);

}  // namespace rotor
