// rotor: the text of the .par, .var and .int files with which Pickett's
// SPCAT makes the list molecule_spectrum made for a catalog, and SPFIT fits
// from it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rotor/molecule_spectrum.h"
#include "rotor/spectral_line.h"

namespace rotor {

// The texts of the three files; the .var is the .par.
struct SpcatTexts {
  std::string par;
  std::string var;
  std::string int_file;
};

// Throws Error when the spin weights of the list are not ones SPCAT's
// option line can express, a single C2 axis whose parity decides every
// weight: made before the list is written, since it needs no line of it.
void check_spcat_weights(const MoleculeSpectrum& spectrum);

// The files for the list `lines` of `spectrum`, whose title line names
// `input` (its control bytes escaped): the constants, the distortion
// constants given, the spin axis and weights and Q divided as GUP is, the
// highest J, and the cuts that make SPCAT keep the lines of the list and no
// others. Throws Error as check_spcat_weights.
SpcatTexts spcat_texts(const MoleculeSpectrum& spectrum, const std::vector<SpectralLine>& lines,
                       std::string_view input);

}  // namespace rotor
