// --spectrum: the rigid-rotor line list of a frame, as catalog lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/geometry.h"
#include "rotor/molecule_spectrum.h"
#include "rotor/spectrum.h"

namespace app {

// What the list was made of, and its lines, for its picture and SPCAT's
// files when they are kept.
struct SpectrumResult {
  rotor::MoleculeSpectrum spectrum;
  std::vector<rotor::SpectralLine> lines;
};

// Writes the catalog lines of the frame to `out`, once the list is
// complete and, on stderr, what its reader must know of it is said; with
// `spcat`, SPCAT's check of the weights comes before the first line. The
// lines are kept in the result with `keep` only: a long list is never
// held whole for nothing. Throws
// rotor::Error as rotor::molecule_spectrum does, and UsageError for
// distortion constants of the other kind of molecule.
SpectrumResult print_spectrum(const Frame& f, const rotor::SpectrumOptions& options,
                              const rotor::GeometrySettings& geometry, bool range_given, bool spcat,
                              bool keep, std::FILE* out);

// The temperatures of the JPL and CDMS catalogs, K, hottest first: those
// at which --partition gives Q.
inline constexpr double catalog_temperatures[] = {300, 225, 150, 75, 37.5, 18.75, 9.375};

// The partition function of the frame, a line "T Q log10(Q)" for each of
// the catalog temperatures and the one --temperature gave.
void print_partition(const Frame& f, const rotor::SpectrumOptions& options,
                     const rotor::GeometrySettings& geometry, bool temperature_given,
                     std::FILE* out);

}  // namespace app
