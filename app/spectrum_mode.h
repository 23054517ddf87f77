// --spectrum: the rigid-rotor line list of a frame, as catalog lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/geometry.h"
#include "rotor/spectrum.h"

namespace app {

// What the list was made of, for its picture.
struct SpectrumResult {
  std::vector<rotor::SpectralLine> lines;
  bool linear = false;
};

// Writes the catalog lines of the frame's constants to `out` and returns
// them. The tag is 1000 times the molecule's mass number.
SpectrumResult print_spectrum(const Frame& f, const rotor::SpectrumOptions& options,
                              std::FILE* out);

}  // namespace app
