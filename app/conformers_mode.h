// --conformers: the table of a conformer ensemble, a row for each unique
// conformer.
#pragma once

#include "app/options.h"

namespace app {

// Reads every frame of FILE, then writes the table; with --match, stderr
// names the conformer that matches best once scaled. Returns the exit
// status; input errors are thrown as rotor::Error.
int run_conformers(const Options& options);

}  // namespace app
