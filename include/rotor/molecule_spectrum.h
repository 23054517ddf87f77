// rotor: the spectrum of a molecule: the settings its geometry decides (the
// nuclear-spin weights of its levels and, unless one is given, its dipole),
// its line list handed to the caller, and what the list was made of.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rotor/frame.h"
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
  // Constants in MHz, A >= B >= C (A inf for a linear molecule), fitted or
  // published, that replace the geometry's once it has given the symmetry,
  // the spin weights and the axes of the dipole. A frame of no atoms is
  // then no geometry: every level weighs 1, the tag is 0 and the dipole
  // must be given.
  std::optional<std::array<double, 3>> constants;
};

// What apply_geometry found.
struct AppliedGeometry {
  std::int32_t symmetry_number = 1;  // 1 when the symmetry was not needed
  // The constants are those of the geometry made exactly symmetric.
  bool symmetrized = false;
};

// Whether the geometry decides the dipole too, or only the weights (for the
// partition function alone).
enum class DipoleUse { lines, weights_only };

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
// With DipoleUse::weights_only (for the partition function alone) the
// dipole is left as it is. Throws Error when the symmetry forbids every component
// of a dipole that it decides or projects: the molecule has no rotational
// spectrum.
AppliedGeometry apply_geometry(const Frame& frame, const GeometrySettings& settings, DipoleUse use,
                               SpectrumOptions& options, double* mhz);

// What the list is made for.
struct ListSettings {
  // For a catalog: the tag must fit its field (catalog_tag), GUP is divided
  // by the weights' common divisor where one would not fit, and a line
  // whose GUP still does not is left out, and an empty list throws Error
  // saying why. Else GUP is the undivided number, no line is left out for
  // it, an empty list is empty and the tag is 0 where none fits.
  bool catalog = true;
  // The range was asked for, so an empty list says that nothing is in it.
  bool range_given = false;
};

// What molecule_spectrum made the list of, and how it came out.
struct MoleculeSpectrum {
  // The constants in MHz of the geometry the list is made of, A >= B >= C,
  // A inf for a linear molecule, and what apply_geometry found.
  double mhz[3] = {0, 0, 0};
  bool linear = false;
  AppliedGeometry geometry;
  // The dipole in debye along a, b, c, as used, and where it comes from:
  // `from_input` when the input's own dipole (an extended-XYZ title's
  // dipole=) stood in for one the symmetry would have chosen.
  double dipole[3] = {0, 0, 0};
  DipoleSource source = DipoleSource::given;
  bool from_input = false;
  // The settings the list was made with: those given, with the weights and
  // the dipole of the geometry.
  SpectrumOptions used;
  // The partition function the intensities are divided by, undivided; 0
  // where no list was made (an atom, a spherical top).
  double q = 0;
  std::int32_t tag = 0;  // 1000 times the mass number
  SpectrumEnd end;       // how the list ended; end.jmax is the J reached
  // GUP, and Q with it in SPCAT's files, is divided by this in a catalog.
  std::int64_t divisor = 1;
  // Lines whose GUP, divided, the field still cannot hold, left out: how
  // many, and the lowest upper J among them.
  std::int64_t gup_left_out = 0;
  std::int32_t gup_left_out_from = 0;
  std::int64_t lines = 0;        // handed to the sink
  double strongest = -INFINITY;  // LGINT of the strongest of them
  // For a dipole the symmetry chose, what it is ("no dipole given: 1 D
  // along b ..."), else "": the program says it first, the module not.
  std::string dipole_note;
  // What a reader of the list must know of it, in order: the divisor of
  // the weights, the lines left out, a Watson series outside its range, an
  // end among strong lines.
  std::vector<std::string> warnings;
};

// What molecule_spectrum hands its caller, in this order: the molecule as
// its geometry made it, before the list is made (constants, dipole,
// weights); the result, once the list is complete and before its first
// line; then each line, in frequency order. An exception from any stops
// the call.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void molecule(const MoleculeSpectrum&) {}
  virtual void list(const MoleculeSpectrum&) {}
  virtual void line(const SpectralLine& line) = 0;
  // A sink that says it is concurrent has the list in stretches in place
  // of line by line, so that a long list is written from every thread:
  // text() is called at once from several threads, each for a stretch of
  // the list, and then lines() for each stretch in order, with the text
  // text() made for it.
  virtual bool concurrent() const { return false; }
  // A concurrent sink that needs only the text says so, and its lines()
  // then has the count of a stretch's lines and no lines (nullptr).
  virtual bool wants_lines() const { return true; }
  virtual void text(const SpectralLine* /*lines*/, std::size_t /*count*/,
                    std::string& /*out*/) const {}
  virtual void lines(const SpectralLine* /*lines*/, std::size_t /*count*/,
                     const std::string& /*text*/) {}
};

// The line list of a molecule of natoms atoms: its constants (on
// options.threads, with options.pool), the settings apply_geometry gives
// them, with `input_dipole`, when not nullptr, the input's own dipole in
// debye along its axes, which stands in for one the symmetry would choose;
// then rigid_rotor_spectrum, with Q computed once, and the list fitted to
// `list`. Throws Error as apply_geometry and rigid_rotor_spectrum do, for a
// catalog with a mass number past the tag's field first, and, for a
// catalog, with the reason when the list is empty; with constants given,
// for constants that are not A >= B >= C > 0 (inf, B, B for a linear
// molecule), for constants of a linear molecule and a geometry that is not
// one or the other way round, and, with no geometry, for a dipole not
// given.
MoleculeSpectrum molecule_spectrum(const Frame& frame, const GeometrySettings& geometry,
                                   const SpectrumOptions& options, const ListSettings& list,
                                   LineSink& sink);

// The partition function of the molecule at each of `temperatures` K,
// with the weights of its geometry (options.weights aside) and on
// options.threads: 1 for an atom, which does not rotate. Throws Error, as
// check_spectrum_options, for a temperature that is no finite number above
// 0, before the geometry is looked at, and as molecule_spectrum does for
// the constants given.
std::vector<double> molecule_partition(const Frame& frame, const GeometrySettings& geometry,
                                       const SpectrumOptions& options,
                                       const std::vector<double>& temperatures);

}  // namespace rotor
