// The columns of the conformers' table that need all of its rows: the
// energies above the lowest, the window, the populations and the match
// against measured constants. Internal to the library.
#pragma once

#include <vector>

#include "rotor/conformers.h"

namespace rotor::detail {

// Fills dE and the populations of `rows`, given in ascending energy (or
// without energies, when it leaves them be), drops those past the window,
// and with settings.match fills rms_pct and scaled_pct and sorts by rms_pct.
void finish_conformers(std::vector<Conformer>& rows, const ConformerSettings& settings);

}  // namespace rotor::detail
