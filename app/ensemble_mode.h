// --spectrum -a: one catalog for the unique conformers of an ensemble, each
// line weighted by its conformer's population.
#pragma once

#include "app/options.h"

namespace app {

// Reads FILE twice: once for the table of conformers (as --conformers
// makes it, at --temperature), then for the geometries of those kept,
// within --energy-window. Writes their lines in frequency order, each
// line's intensity times its conformer's population and its conformer's
// rank (1 the lowest) as the levels' fourth quantum number, cut at the
// dynamic range of the strongest line of all. Returns the exit status.
int run_ensemble_spectrum(const Options& options);

}  // namespace app
