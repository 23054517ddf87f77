// rotor: the worker pool and the thread-count rule (worker_pool.h).
#pragma once

#include "rotor/worker_pool.h"
