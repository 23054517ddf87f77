// What rotconst does with a geometry file, once its options are known.
#pragma once

#include "app/options.h"

namespace app {

// Reads FILE and writes its line, or a line per frame with --all-frames.
// Returns the exit status; input errors are thrown as rotor::Error.
int run_constants(const Options& options);

// Flushes stdout; a write that failed gives exit_error and a message.
int flush_stdout();

}  // namespace app
