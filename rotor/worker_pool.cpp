#include "rotor/worker_pool.h"

#include <sched.h>

#include <system_error>

namespace rotor::detail {
namespace {

// How often a thread looks for news before it sleeps: up to about a
// hundred microseconds.
constexpr int spins = 2000;

template <typename Ready>
bool spin_until(Ready ready) {
  for (int i = 0; i < spins; ++i) {
    if (ready()) {
      return true;
    }
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  return ready();
}

}  // namespace

WorkerPool::WorkerPool(int count) : count_(count < 1 ? 1 : count) {
  threads_.reserve(static_cast<std::size_t>(count_ - 1));
  for (int t = 1; t < count_; ++t) {
    try {
      threads_.emplace_back([this, t] { serve(t); });
    } catch (const std::system_error&) {
      // The system has no more threads (or memory for their stacks) to
      // give: the pool works with those it has.
      count_ = t;
      break;
    }
  }
}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_.store(true, std::memory_order_release);
  }
  start_.notify_all();
  for (std::thread& thread : threads_) {
    thread.join();
  }
}

void WorkerPool::run(const std::function<void(int)>& job) {
  job_ = &job;
  running_.store(count_ - 1, std::memory_order_relaxed);
  {
    const std::lock_guard lock(mutex_);
    generation_.fetch_add(1, std::memory_order_release);
  }
  start_.notify_all();
  job(0);
  const auto finished = [this] { return running_.load(std::memory_order_acquire) == 0; };
  if (!spin_until(finished)) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, finished);
  }
}

void WorkerPool::serve(int t) {
  std::uint64_t seen = 0;
  const auto news = [&] {
    return stopping_.load(std::memory_order_acquire) ||
           generation_.load(std::memory_order_acquire) != seen;
  };
  for (;;) {
    if (!spin_until(news)) {
      std::unique_lock lock(mutex_);
      start_.wait(lock, news);
    }
    if (stopping_.load(std::memory_order_acquire)) {
      return;
    }
    seen = generation_.load(std::memory_order_acquire);
    (*job_)(t);
    if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      const std::lock_guard lock(mutex_);
      done_.notify_one();
    }
  }
}

int usable_cpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) {
    return 1;
  }
  const int count = CPU_COUNT(&set);
  return count < 1 ? 1 : count;
}

}  // namespace rotor::detail
