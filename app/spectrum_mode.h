// --spectrum: the rigid-rotor line list of a frame, as catalog lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/geometry.h"
#include "rotor/molecule_spectrum.h"
#include "rotor/spectrum.h"

namespace app {

// What the list was made of, for its picture.
struct SpectrumResult {
  std::vector<rotor::SpectralLine> lines;
  bool linear = false;
  double dipole[3] = {0, 0, 0};  // debye, along a, b, c, as used
  rotor::DipoleSource source = rotor::DipoleSource::given;
  bool from_title = false;  // the dipole was the title's dipole=
  // What SPCAT needs to make the same list: the settings used (weights,
  // distortion, temperature, range), the constants in MHz, the highest J,
  // Q, the tag and the LGINT of the strongest line.
  rotor::SpectrumOptions used;
  double mhz[3] = {0, 0, 0};
  std::int32_t jmax = 0;
  double q = 0;
  std::int32_t tag = 0;
  double strongest = 0;
  rotor::SpectrumEnd end;  // how the list ended
  // The weights, and Q with them, are divided by this in the catalog's
  // GUP (and SPCAT's files), so that GUP fits its field; `q` is undivided.
  std::int64_t divisor = 1;
  // Lines whose GUP, divided, the field still cannot hold, left out of
  // `lines`: how many, and the lowest upper J among them.
  std::int64_t gup_left_out = 0;
  std::int32_t gup_left_out_from = 0;
  bool default_dipole = false;  // the dipole is the one the symmetry allows
};

// The settings the geometry of the frame decides, as `geometry` asks: a
// title's dipole= stands in for a dipole the options do not give.
rotor::GeometrySettings frame_geometry(const Frame& f, const rotor::GeometrySettings& geometry);

// The catalog lines of the frame's constants, and what they were made of,
// with nothing written yet, so that what can fail without the list is
// checked before its first line. The tag is 1000 times the molecule's mass
// number. Throws rotor::Error with the reason when the list is empty, and
// UsageError for distortion constants of the other kind of molecule.
SpectrumResult make_spectrum(const Frame& f, const rotor::SpectrumOptions& options,
                             const rotor::GeometrySettings& geometry, bool range_given);

// Writes the list to `out`, and to stderr, once each, what its reader must
// know of it: the dipole assumed, the divisor of the weights, the lines
// left out, a Watson series outside its range, an end among strong lines.
void print_catalog(const SpectrumResult& result, std::FILE* out);

// The partition function of the frame, a line "T Q log10(Q)" for each of
// the catalogs' temperatures and the one --temperature gave.
void print_partition(const Frame& f, const rotor::SpectrumOptions& options,
                     const rotor::GeometrySettings& geometry, bool temperature_given,
                     std::FILE* out);

}  // namespace app
