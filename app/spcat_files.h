// --spcat: the .par, .var and .int files with which Pickett's SPCAT
// reproduces the catalog of --spectrum, and SPFIT fits from it.
#pragma once

#include <string>

#include "rotor/spcat_files.h"

namespace app {

// Writes BASE.par, BASE.var and BASE.int with the texts. All three or
// none: each is written beside its name and renamed into place once all
// are complete. Throws rotor::Error when a file cannot be written.
void write_spcat_files(const std::string& base, const rotor::SpcatTexts& texts);

}  // namespace app
