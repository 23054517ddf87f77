// What rotconst does with a geometry file, once its options are known.
#pragma once

#include "app/options.h"
#include "rotor/read_frames.h"

namespace app {

// Reads FILE and writes its line, or a line per frame with --all-frames.
// Returns the exit status; input errors are thrown as rotor::Error.
int run_constants(const Options& options);

// Reads the frames of FILE, standard input for "-", as `frames` says, and
// hands each to `work`; by default standard input is read by one thread.
void read_input(const Options& options, rotor::FrameOptions frames, const rotor::FrameWork& work);

// Flushes stdout; a write that failed gives exit_error and a message.
int flush_stdout();

}  // namespace app
