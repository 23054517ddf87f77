#include "app/process_pool.h"

namespace app {

rotor::WorkerPool& process_pool() {
  // Left to the exit of the process, not joined: each thread that ends
  // gives back its stack, and on a virtual machine every such change of
  // the mappings interrupts the threads still running. Joining 14 threads
  // took 2 ms, a third of a short run on 15 CPUs.
  static rotor::WorkerPool* const pool = new rotor::WorkerPool;
  return *pool;
}

}  // namespace app
