// The jobs the library runs on several threads: the threads of a call,
// from the caller's pool or one of its own, tasks taken by whichever thread
// is free, and the first failure of a job thrown after it. Internal to the
// library.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "rotor/worker_pool.h"

namespace rotor::detail {

// The threads of one call: a pool's job must not throw, so a call on
// several threads takes those of the pool its caller lends, or of one it
// makes and keeps for its own jobs. One thread needs no pool.
class PoolLease {
 public:
  // Up to `threads` threads of `lent`, or of a pool made for the lease when
  // `lent` is nullptr.
  PoolLease(WorkerPool* lent, int threads);
  PoolLease(const PoolLease&) = delete;
  PoolLease& operator=(const PoolLease&) = delete;

  // How many threads the jobs run on: as many as asked, or as many as the
  // pool could start, at least 1.
  int threads() const { return threads_; }
  // The pool, to lend on; nullptr for one thread and none lent.
  WorkerPool* pool() const { return pool_; }

  // Runs job(t) for every t < threads(), on thread t; the job must not
  // throw.
  template <typename Job>
  void run(Job&& job) {
    if (threads_ == 1) {
      job(0);
    } else {
      pool_->run(threads_, job);
    }
  }

  // Runs job(0) on the calling thread, and job(t) on those of the other
  // threads that are ready before it returns: for a job whose threads take
  // their work from what is left. The job must not throw.
  template <typename Job>
  void share(Job&& job) {
    if (threads_ == 1) {
      job(0);
    } else {
      pool_->share(threads_, job);
    }
  }

 private:
  std::optional<WorkerPool> own_;
  WorkerPool* pool_;
  int threads_ = 1;
};

// The first failure of one thread, by what it is about: a line of the
// input, a chunk, a thread.
struct Failure {
  std::int64_t line = 0;  // 0: none
  std::exception_ptr error;

  void keep(std::int64_t at, std::exception_ptr e) {
    if (line == 0 || at < line) {
      line = at;
      error = std::move(e);
    }
  }
};

// One failure slot per thread: cleared before a job, the first thrown after.
class Failures {
 public:
  explicit Failures(int threads) : slots_(static_cast<std::size_t>(threads)) {}
  void clear() { std::fill(slots_.begin(), slots_.end(), Failure{}); }
  Failure& operator[](int t) { return slots_[static_cast<std::size_t>(t)]; }
  bool any() const {
    return std::any_of(slots_.begin(), slots_.end(), [](const Failure& f) { return f.line != 0; });
  }
  // Throws the failure of the smallest line, if there is one.
  void rethrow_first() const {
    const Failure* first = nullptr;
    for (const Failure& f : slots_) {
      if (f.line != 0 && (first == nullptr || f.line < first->line)) {
        first = &f;
      }
    }
    if (first != nullptr) {
      std::rethrow_exception(first->error);
    }
  }

 private:
  std::vector<Failure> slots_;
};

// Runs job(t, i) for every i < tasks on the threads t of `lease`, each
// thread taking the next task left when it is free: threads still waking
// find none left. The job must not throw.
template <typename Job>
void for_each_task(PoolLease& lease, std::size_t tasks, Job job) {
  std::atomic<std::size_t> next{0};
  lease.share([&](int t) {
    for (std::size_t i = next.fetch_add(1, std::memory_order_relaxed); i < tasks;
         i = next.fetch_add(1, std::memory_order_relaxed)) {
      job(t, i);
    }
  });
}

// Runs job(t) on every thread of `lease`, and throws the failure of the
// first thread that failed: a failure ranks by its thread. `failures` has a
// slot for each thread.
template <typename Job>
void on_all_threads(PoolLease& lease, Failures& failures, Job job) {
  failures.clear();
  lease.run([&](int t) {
    try {
      job(t);
    } catch (...) {
      failures[t].keep(t + 1, std::current_exception());
    }
  });
  failures.rethrow_first();
}

}  // namespace rotor::detail
