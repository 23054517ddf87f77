#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "rotor/worker_pool.h"

namespace rotor {
namespace {

// How long a thread looks for news before it sleeps: longer than the gaps
// between a reader's jobs, a few hundred microseconds of one thread's work
// (adding up sums, moving a block), so that the others wait through them
// awake. Waking a sleeping thread takes a system call and, on a virtual
// machine, the host's scheduler: tens to hundreds of microseconds each,
// which the job that follows would wait for.
constexpr auto spin_time = std::chrono::microseconds(2000);

template <typename Ready>
bool spin_until(Ready ready) {
  const auto until = std::chrono::steady_clock::now() + spin_time;
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (ready()) {
        return true;
      }
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
    if (std::chrono::steady_clock::now() >= until) {
      return ready();
    }
  }
}

}  // namespace

struct WorkerPool::State {
  // The count shares a word with the generation: it must fit its bits.
  explicit State(int most_threads) : most(std::clamp(most_threads, 1, 1 << (count_bits - 1))) {}

  // Thread t's loop; `seen` is the last job announced before it started.
  void serve(int t, std::uint64_t seen);
  // Whether thread t may join the shared job of `word`: not if the job's
  // caller has finished it, or gone on to another.
  bool enter(std::uint64_t word);
  // Announces a job on `count` threads, shared or not, and runs job(0).
  void start_job(int count, bool shared, const std::function<void(int)>& job);
  // Waits, awake for a while and then asleep, for `finished`.
  template <typename Finished>
  void wait_for(Finished finished);

  // A job is announced by a new generation, with its kind and the number
  // of threads it runs on in the same word, so that a thread that sits one
  // job out never reads those of the next. Threads spin on it for a while
  // before they sleep, since jobs follow each other within milliseconds and
  // waking a sleeping thread costs far more on a virtual machine.
  static constexpr int count_bits = 16;
  static constexpr std::uint64_t shared_bit = std::uint64_t{1} << count_bits;
  static std::uint64_t announce(std::uint64_t generation, int count, bool shared) {
    return generation << (count_bits + 1) | (shared ? shared_bit : 0) |
           static_cast<std::uint64_t>(count);
  }
  static std::uint64_t generation_of(std::uint64_t word) { return word >> (count_bits + 1); }
  static int count_of(std::uint64_t word) {
    return static_cast<int>(word & ((std::uint64_t{1} << count_bits) - 1));
  }
  // A shared job's gate: the low bits of its generation, whether its caller
  // has closed it, and how many threads entered before.
  static constexpr std::uint64_t closed_bit = std::uint64_t{1} << 31;
  static constexpr std::uint64_t entered_mask = closed_bit - 1;
  static std::uint64_t gate_of(std::uint64_t word) { return generation_of(word) << 32; }

  int most;
  std::atomic<std::uint64_t> job_word{0};
  std::atomic<int> running{0};  // threads of a job that is not shared still at it
  std::atomic<std::uint64_t> gate{0};
  std::atomic<std::uint64_t> left{0};  // threads of a shared job done with it
  std::atomic<bool> stopping{false};
  const std::function<void(int)>* job = nullptr;
  std::mutex mutex;
  std::condition_variable start;
  std::condition_variable done;
  std::vector<std::thread> threads;
  // A thread of its own starts the threads a reserve asked for while the
  // caller goes on: on a virtual machine each takes a tenth of a
  // millisecond or more to start. Until it says it is done, it alone
  // touches `threads` and `most`; saying so is the last it does with the
  // pool, so it need not be joined, and a pool left to the end of the
  // process leaves no thread behind that ended unjoined.
  std::atomic<bool> starting{false};
  std::atomic<int> promised{1};  // threads a job may count on, the caller's included

  // The threads asked for so far started, or as many as the system gave.
  void settle() {
    while (!spin_until([this] { return !starting.load(std::memory_order_acquire); })) {
      std::this_thread::yield();
    }
    promised.store(static_cast<int>(threads.size()) + 1, std::memory_order_relaxed);
  }
  void start_threads(int from, int to, std::uint64_t seen);
};

void WorkerPool::State::start_threads(int from, int to, std::uint64_t seen) {
  for (int t = from; t < to; ++t) {
    try {
      threads.emplace_back([this, t, seen] { serve(t, seen); });
    } catch (const std::system_error&) {
      // The system has no more threads (or memory for their stacks) to
      // give: jobs run on those there are.
      most = t;
      return;
    }
  }
}

bool WorkerPool::State::enter(std::uint64_t word) {
  const std::uint64_t mine = gate_of(word);
  std::uint64_t g = gate.load(std::memory_order_acquire);
  for (;;) {
    if ((g & ~(closed_bit | entered_mask)) != mine || (g & closed_bit) != 0) {
      return false;
    }
    if (gate.compare_exchange_weak(g, g + 1, std::memory_order_acq_rel)) {
      return true;
    }
  }
}

void WorkerPool::State::serve(int t, std::uint64_t seen) {
  // A thread's first allocation makes its own heap, which on a virtual
  // machine with other threads starting can take a millisecond: made now,
  // it costs no job that time.
  void* volatile first = std::malloc(1);
  std::free(first);
  const auto news = [&] {
    return stopping.load(std::memory_order_acquire) ||
           job_word.load(std::memory_order_acquire) != seen;
  };
  for (;;) {
    if (!spin_until(news)) {
      std::unique_lock lock(mutex);
      start.wait(lock, news);
    }
    if (stopping.load(std::memory_order_acquire)) {
      return;
    }
    seen = job_word.load(std::memory_order_acquire);
    if (t >= count_of(seen)) {
      continue;
    }
    if ((seen & shared_bit) == 0) {
      (*job)(t);
      if (running.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        const std::lock_guard lock(mutex);
        done.notify_one();
      }
      continue;
    }
    if (!enter(seen)) {
      continue;
    }
    (*job)(t);
    // The last of the threads that entered, once the gate is closed, wakes
    // the caller.
    const std::uint64_t done_now = left.fetch_add(1, std::memory_order_acq_rel) + 1;
    const std::uint64_t g = gate.load(std::memory_order_acquire);
    if ((g & closed_bit) != 0 && (g & entered_mask) == done_now) {
      const std::lock_guard lock(mutex);
      done.notify_one();
    }
  }
}

void WorkerPool::State::start_job(int count, bool shared, const std::function<void(int)>& f) {
  job = &f;
  running.store(count - 1, std::memory_order_relaxed);
  left.store(0, std::memory_order_relaxed);
  {
    const std::lock_guard lock(mutex);
    const std::uint64_t word =
        announce(generation_of(job_word.load(std::memory_order_relaxed)) + 1, count, shared);
    gate.store(gate_of(word), std::memory_order_relaxed);
    job_word.store(word, std::memory_order_release);
  }
  start.notify_all();
  f(0);
}

template <typename Finished>
void WorkerPool::State::wait_for(Finished finished) {
  if (!spin_until(finished)) {
    std::unique_lock lock(mutex);
    done.wait(lock, finished);
  }
}

WorkerPool::WorkerPool(int most) : state_(std::make_unique<State>(most)) {}

WorkerPool::~WorkerPool() {
  State& s = *state_;
  s.settle();
  {
    const std::lock_guard lock(s.mutex);
    s.stopping.store(true, std::memory_order_release);
  }
  s.start.notify_all();
  for (std::thread& thread : s.threads) {
    thread.join();
  }
}

int WorkerPool::reserve(int count) {
  State& s = *state_;
  s.settle();
  const int wanted = std::clamp(count, 1, s.most);
  const int have = static_cast<int>(s.threads.size()) + 1;
  if (have >= wanted) {
    return wanted;
  }
  // A thread started after a job was announced takes part in it: the
  // jobs since this one are news to it.
  const std::uint64_t seen = s.job_word.load(std::memory_order_relaxed);
  s.starting.store(true, std::memory_order_relaxed);
  try {
    std::thread([&s, have, wanted, seen] {
      s.start_threads(have, wanted, seen);
      s.starting.store(false, std::memory_order_release);
    }).detach();
  } catch (const std::system_error&) {
    s.starting.store(false, std::memory_order_relaxed);
    s.start_threads(have, wanted, seen);
    s.settle();
    return std::min(wanted, s.promised.load(std::memory_order_relaxed));
  }
  s.promised.store(wanted, std::memory_order_relaxed);
  return wanted;
}

void WorkerPool::run(int count, const std::function<void(int)>& job) {
  State& s = *state_;
  const int asked = std::clamp(count, 1, s.promised.load(std::memory_order_relaxed));
  // Every thread of the job must be there to take its part.
  s.settle();
  const int n = std::min(asked, static_cast<int>(s.threads.size()) + 1);
  if (n == 1) {
    job(0);
  } else {
    s.start_job(n, false, job);
    s.wait_for([&s] { return s.running.load(std::memory_order_acquire) == 0; });
  }
  // The parts of threads the system would not start.
  for (int t = n; t < asked; ++t) {
    job(t);
  }
}

void WorkerPool::share(int count, const std::function<void(int)>& job) {
  State& s = *state_;
  // Threads still starting join when they are up, if the job still is.
  const int n = std::clamp(count, 1, s.promised.load(std::memory_order_relaxed));
  if (n == 1) {
    job(0);
    return;
  }
  s.start_job(n, true, job);
  // No thread enters once the gate is closed: wait for those that did.
  const std::uint64_t entered =
      s.gate.fetch_or(State::closed_bit, std::memory_order_acq_rel) & State::entered_mask;
  s.wait_for([&s, entered] { return s.left.load(std::memory_order_acquire) == entered; });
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

int thread_count(std::int32_t asked, std::int32_t by_default) {
  const std::int32_t n = asked == threads_default ? by_default : asked;
  const int cpus = usable_cpus();
  return n == threads_all ? cpus : std::clamp(n, 1, cpus);
}

}  // namespace rotor
