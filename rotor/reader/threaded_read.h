// What the parts of the threaded reader share: the input, the options, the
// threads of the pool it reads with, where the reading stands, and the first
// failure in file order. Internal to the library.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "rotor/frames.h"
#include "rotor/io/line_source.h"
#include "rotor/threads.h"

namespace rotor::detail {

// The first failure of one thread, by the line of the input it is about.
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

// The arrays of one frame, reused from frame to frame.
struct Arrays {
  std::vector<char> symbols;
  std::vector<double> masses;
  std::vector<double> coords;

  FrameView view(std::int64_t index) const {
    return {static_cast<std::int32_t>(symbols.size()), symbols.data(), masses.data(), coords.data(),
            index};
  }
};

// The input and the options of a threaded reading, and where it stands.
struct ThreadedRead {
  // Reads on `threads` threads of `pool`, or as many as it can start.
  ThreadedRead(int fd_, std::string_view name_, std::uint64_t size_, WorkerPool& pool_, int threads,
               const FrameOptions& options_, const FrameWork& work_, std::FILE* sink_)
      : fd(fd_),
        name(name_),
        size(size_),
        options(options_),
        work(work_),
        sink(sink_),
        pool(pool_),
        used_threads(pool.reserve(threads)),
        failures(used_threads) {}

  int threads() const { return used_threads; }

  // Runs job(t) on every thread of the reading, as WorkerPool::run does.
  template <typename Job>
  void run(Job job) {
    pool.run(used_threads, job);
  }

  // Runs job(t, i) for every i < tasks on the threads t of the reading,
  // each thread taking the next task left when it is free.
  template <typename Job>
  void for_each_task(std::size_t tasks, Job job) {
    std::atomic<std::size_t> next{0};
    run([&](int t) {
      for (std::size_t i = next.fetch_add(1, std::memory_order_relaxed); i < tasks;
           i = next.fetch_add(1, std::memory_order_relaxed)) {
        job(t, i);
      }
    });
  }

  // Runs job(t) on every thread; the first failure in file order is thrown.
  // A failure ranks by its thread, so a read error by its chunk.
  template <typename Job>
  void on_all_threads(Job job) {
    failures.clear();
    run([&](int t) {
      try {
        job(t);
      } catch (...) {
        failures[t].keep(t + 1, std::current_exception());
      }
    });
    failures.rethrow_first();
  }

  int fd;
  std::string_view name;
  std::uint64_t size;  // as fstat gave it
  const FrameOptions& options;
  const FrameWork& work;
  std::FILE* sink;
  WorkerPool& pool;
  int used_threads;
  Failures failures;
  std::uint64_t offset = 0;  // of the text not yet read, in the file
  std::int64_t line = 1;     // number of the line at offset
  std::int64_t frames = 0;   // handed to the work so far
};

// Makes `lines` read on one thread from r.offset, whose line is r.line, as
// far as the file's size.
inline void restart_lines(LineSource& lines, const ThreadedRead& r) {
  lines.restart_at(r.offset, r.line);
  lines.expect_size(r.size, r.offset);
}

}  // namespace rotor::detail
