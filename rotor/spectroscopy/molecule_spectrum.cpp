// The spin weights and the dipole that a geometry gives its spectrum.
#include "rotor/molecule_spectrum.h"

#include <cmath>
#include <vector>

#include "rotor/error.h"
#include "rotor/inertia.h"
#include "rotor/molecule.h"
#include "rotor/spin_weights.h"
#include "rotor/units.h"

namespace rotor {
namespace {

// The components of `xyz` along the three axes, rows of `axes`.
void project(const double* xyz, const double* axes, double* along) {
  for (int g = 0; g < 3; ++g) {
    double mu = 0;
    for (int i = 0; i < 3; ++i) {
      mu += xyz[i] * axes[3 * g + i];
    }
    along[g] = std::fabs(mu) < smallest_dipole ? 0.0 : mu;
  }
}

// The dipole of the symmetrized geometry: 1 D along each axis its group
// allows, or the given one projected on its principal axes, less what the
// group forbids.
void symmetric_dipole(const MoleculeSymmetry& found, const MoleculeSymmetry& exact,
                      const GeometrySettings& settings, double* dipole) {
  bool allowed[3];
  allowed_dipole(exact, allowed);
  if (settings.dipole == DipoleSource::symmetry) {
    if (!allowed[0] && !allowed[1] && !allowed[2]) {
      throw Error(
          "the molecule has no rotational spectrum: its symmetry forbids a permanent dipole");
    }
    for (int g = 0; g < 3; ++g) {
      dipole[g] = allowed[g] ? default_dipole : 0.0;
    }
    return;
  }
  // The exact geometry's axes in the input's: its frame is found's
  // principal frame.
  double axes[9];
  for (int g = 0; g < 3; ++g) {
    for (int i = 0; i < 3; ++i) {
      double sum = 0;
      for (int h = 0; h < 3; ++h) {
        sum += exact.axes[3 * g + h] * found.axes[3 * h + i];
      }
      axes[3 * g + i] = sum;
    }
  }
  project(settings.dipole_xyz, axes, dipole);
  for (int g = 0; g < 3; ++g) {
    dipole[g] = allowed[g] ? dipole[g] : 0.0;
  }
  if (dipole[0] == 0.0 && dipole[1] == 0.0 && dipole[2] == 0.0) {
    throw Error(
        "no line: the symmetry of the geometry forbids every component of the dipole given");
  }
}

}  // namespace

AppliedGeometry apply_geometry(const Frame& frame, const GeometrySettings& settings, DipoleUse use,
                               SpectrumOptions& options, double* mhz) {
  AppliedGeometry out;
  const bool dipole_needed = use == DipoleUse::lines;
  const bool by_symmetry = dipole_needed && settings.dipole == DipoleSource::symmetry;
  const bool projected = dipole_needed && settings.dipole == DipoleSource::input_axes;
  if (!settings.spin_weights && !by_symmetry) {
    // No symmetry: the geometry as it is.
    options.weights = LevelWeights();
    if (projected) {
      double com[3];
      double axes[9];
      principal_frame(frame, com, axes);
      project(settings.dipole_xyz, axes, options.dipole);
    }
    return out;
  }
  const MoleculeSymmetry found = find_symmetry(frame, settings.symmetry_tolerance);
  const std::vector<double> x =
      symmetrized_coordinates(found, frame.positions.data(), frame.natoms);
  Frame symmetric = frame;
  symmetric.positions = x;
  const MoleculeSymmetry exact = find_symmetry(symmetric, settings.symmetry_tolerance);
  out.symmetrized = true;
  out.symmetry_number = exact.symmetry_number();
  rotational_constants(symmetric, mhz);
  convert_rotc(mhz, mhz, Unit::mhz);
  options.weights = settings.spin_weights ? LevelWeights(exact, frame.masses.data(), frame.natoms)
                                          : LevelWeights();
  if (by_symmetry || projected) {
    symmetric_dipole(found, exact, settings, options.dipole);
  }
  return out;
}

}  // namespace rotor
