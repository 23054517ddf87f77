// rotor: threads: how many a count asks for, and the pool that runs them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace rotor {

// Thread counts, as the library's functions take them: 1 or more; threads_all
// for one per CPU the process may use (its affinity mask); threads_default
// for the function's own choice, which each one documents.
inline constexpr std::int32_t threads_default = -1;
inline constexpr std::int32_t threads_all = 0;

// The largest count a user may ask for: more threads than this only cost
// memory and start-up.
inline constexpr std::int32_t max_threads = 1024;

// The CPUs this process may run on (its affinity mask), at least 1.
int usable_cpus();

// The threads that `asked` stands for: itself, `by_default` when it is
// threads_default, one per usable CPU for threads_all; never more than the
// usable CPUs, which are all a job of the library can keep busy, and at
// least 1.
int thread_count(std::int32_t asked, std::int32_t by_default = 1);

// A chance for the caller of a long computation to stop it: called now and
// then on the calling thread, between pieces of the work, it throws to stop
// the computation, and its exception reaches the caller. Nothing is left
// running, and nothing allocated is lost.
using Interrupt = std::function<void()>;

// Calls `interrupt` if there is one.
inline void check_interrupt(const Interrupt& interrupt) {
  if (interrupt) {
    interrupt();
  }
}

// A set of threads that run one job together, started only when a job first
// needs them and kept for the next: one pool is made for a run of the
// program (or a call from Python) and lent to every part that works on
// several threads. The calling thread is thread 0. A pool runs one job at a
// time: a job must not run another on the same pool.
class WorkerPool {
 public:
  // A pool of up to `most` threads, the caller's included.
  explicit WorkerPool(int most = max_threads);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool();

  // Has threads started until `count` (at most the pool's `most`) are
  // there, in the background, and returns how many a job may use: `count`,
  // or fewer if the system could not start that many before.
  int reserve(int count);

  // Runs job(t) for every t from 0 to count - 1 and returns when all have
  // returned; count is at most what reserve gave. Each t runs on thread t
  // once the threads reserved have started, or, for those the system would
  // not start, on the calling thread after job(0). The job must not throw.
  void run(int count, const std::function<void(int)>& job);

  // Runs job(0) on the calling thread, and job(t) on each thread t below
  // `count` that is ready for it before job(0) returns, and returns when
  // all of those have returned. For a job whose threads take their work
  // from what is left, which thread 0 alone would finish: it never waits
  // for a thread that was asleep, or is still starting, to wake.
  void share(int count, const std::function<void(int)>& job);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace rotor
