// The one pool of threads of a run of the program.
#pragma once

#include "rotor/worker_pool.h"

namespace app {

// The pool that every part of a run lends threads from, started when first
// needed. It is never destroyed: its threads end with the process.
rotor::WorkerPool& process_pool();

}  // namespace app
