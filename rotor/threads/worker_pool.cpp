#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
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

  // A job is announced by a new generation, with the number of threads it
  // runs on in the same word, so that a thread that sits one job out never
  // reads the count of the next. Threads spin on it for a while before
  // they sleep, since jobs follow each other within milliseconds and waking
  // a sleeping thread costs far more on a virtual machine.
  static constexpr int count_bits = 16;
  static std::uint64_t announce(std::uint64_t generation, int count) {
    return generation << count_bits | static_cast<std::uint64_t>(count);
  }
  static int count_of(std::uint64_t word) {
    return static_cast<int>(word & ((std::uint64_t{1} << count_bits) - 1));
  }

  int most;
  std::atomic<std::uint64_t> job_word{0};
  std::atomic<int> running{0};
  std::atomic<bool> stopping{false};
  const std::function<void(int)>* job = nullptr;
  std::mutex mutex;
  std::condition_variable start;
  std::condition_variable done;
  std::vector<std::thread> threads;
};

void WorkerPool::State::serve(int t, std::uint64_t seen) {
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
    (*job)(t);
    if (running.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      const std::lock_guard lock(mutex);
      done.notify_one();
    }
  }
}

WorkerPool::WorkerPool(int most) : state_(std::make_unique<State>(most)) {}

WorkerPool::~WorkerPool() {
  State& s = *state_;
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
  const int wanted = std::clamp(count, 1, s.most);
  while (static_cast<int>(s.threads.size()) + 1 < wanted) {
    const int t = static_cast<int>(s.threads.size()) + 1;
    const std::uint64_t seen = s.job_word.load(std::memory_order_relaxed);
    try {
      s.threads.emplace_back([&s, t, seen] { s.serve(t, seen); });
    } catch (const std::system_error&) {
      // The system has no more threads (or memory for their stacks) to
      // give: jobs run on those there are.
      s.most = t;
      break;
    }
  }
  return std::min(wanted, static_cast<int>(s.threads.size()) + 1);
}

void WorkerPool::run(int count, const std::function<void(int)>& job) {
  State& s = *state_;
  const int n = std::clamp(count, 1, static_cast<int>(s.threads.size()) + 1);
  if (n == 1) {
    job(0);
    return;
  }
  s.job = &job;
  s.running.store(n - 1, std::memory_order_relaxed);
  {
    const std::lock_guard lock(s.mutex);
    const std::uint64_t generation =
        (s.job_word.load(std::memory_order_relaxed) >> State::count_bits) + 1;
    s.job_word.store(State::announce(generation, n), std::memory_order_release);
  }
  s.start.notify_all();
  job(0);
  const auto finished = [&s] { return s.running.load(std::memory_order_acquire) == 0; };
  if (!spin_until(finished)) {
    std::unique_lock lock(s.mutex);
    s.done.wait(lock, finished);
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

int thread_count(std::int32_t asked, std::int32_t by_default) {
  const std::int32_t n = asked == threads_default ? by_default : asked;
  const int cpus = usable_cpus();
  return n == threads_all ? cpus : std::clamp(n, 1, cpus);
}

}  // namespace rotor
