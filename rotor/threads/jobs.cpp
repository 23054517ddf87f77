#include "rotor/threads/jobs.h"

namespace rotor::detail {

PoolLease::PoolLease(WorkerPool* lent, int threads) : pool_(lent) {
  if (threads <= 1) {
    return;
  }
  if (pool_ == nullptr) {
    pool_ = &own_.emplace(threads);
  }
  threads_ = pool_->reserve(threads);
}

}  // namespace rotor::detail
