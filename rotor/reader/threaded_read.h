// What the parts of the threaded reader share: the input, the options, the
// threads of the pool it reads with, where the reading stands, and the first
// failure in file order. Internal to the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "rotor/io/line_source.h"
#include "rotor/read_frames.h"
#include "rotor/threads/jobs.h"
#include "rotor/worker_pool.h"
#include "rotor/xyz/xyz_reader.h"

namespace rotor::detail {

// The frame `a` holds, as the work is handed it.
inline FrameView frame_view(const FrameArrays& a, std::int32_t ndim, std::int64_t index) {
  FrameView view;
  static_cast<Frame&>(view) = a.frame(ndim);
  view.index = index;
  return view;
}

// What the reader reads of each frame's title besides its layout.
inline FrameExtras title_extras(const FrameOptions& options) {
  FrameExtras extras;
  extras.dipole = options.title_dipole;
  extras.energy = options.title_energy;
  return extras;
}

// The input and the options of a threaded reading, and where it stands.
struct ThreadedRead {
  // Reads on `threads` threads of `lent`, or of a pool of its own when it
  // is nullptr, or on as many as the pool can start.
  ThreadedRead(int fd_, std::string_view name_, std::uint64_t size_, WorkerPool* lent, int threads,
               const FrameOptions& options_, const FrameWork& work_, std::FILE* sink_)
      : fd(fd_),
        name(name_),
        size(size_),
        options(options_),
        work(work_),
        sink(sink_),
        lease(lent, threads),
        failures(lease.threads()) {}

  int threads() const { return lease.threads(); }
  WorkerPool* pool() const { return lease.pool(); }

  // Runs job(t) on every thread of the reading, as WorkerPool::run does.
  template <typename Job>
  void run(Job job) {
    lease.run(job);
  }

  // Runs job(t, i) for every i < tasks on the threads t of the reading,
  // each thread taking the next task left when it is free.
  template <typename Job>
  void for_each_task(std::size_t tasks, Job job) {
    detail::for_each_task(lease, tasks, job);
  }

  // Runs job(t) on every thread; the first failure in file order is thrown.
  // A failure ranks by its thread, so a read error by its chunk.
  template <typename Job>
  void on_all_threads(Job job) {
    detail::on_all_threads(lease, failures, job);
  }

  int fd;
  std::string_view name;
  std::uint64_t size;  // as fstat gave it
  const FrameOptions& options;
  const FrameWork& work;
  std::FILE* sink;
  PoolLease lease;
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
