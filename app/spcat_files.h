// --spcat: the .par, .var and .int files with which Pickett's SPCAT
// reproduces the catalog of --spectrum, and SPFIT fits from it.
#pragma once

#include <string>

#include "app/spectrum_mode.h"

namespace app {

// Throws rotor::Error when the spin weights of `result` are not ones
// SPCAT's option line can express: made before the list is printed, since
// it needs no line of it.
void check_spcat_weights(const SpectrumResult& result);

// Writes BASE.par and BASE.var (the same text) and BASE.int for the list
// in `result`, whose title line names `input`, so that SPCAT makes the same
// list and SPFIT fits from it. All three or none: each is written beside
// its name and renamed into place once all are complete. Throws
// rotor::Error when a file cannot be written, or as check_spcat_weights.
void write_spcat_files(const std::string& base, const std::string& input,
                       const SpectrumResult& result);

}  // namespace app
