/*
 * Fills a window of the file with positioned reads on several threads. load_window hands out the
 * side tasks first and then the chunks, and each load_chunk writes only its own slice, byte count
 * and newline count, so chunks need no lock. Once all tasks have run and no failure was kept,
 * finish_load turns the byte counts into the window's length and end flag.
 */
#include "rotor/reader/window.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

#include "rotor/error.h"
#include "rotor/io/fail.h"
#include "rotor/io/newlines.h"
#include "rotor/reader/threaded_read.h"

namespace rotor::detail {

void Window::load_chunk(int c, std::uint64_t offset) {
  const auto k = static_cast<std::size_t>(c);
  char* chunk = bytes_.get() + k * chunk_bytes_;
  const std::uint64_t from = offset + k * chunk_bytes_;
  std::size_t got = 0;
  while (got < chunk_bytes_) {
    // pread leaves the descriptor's position alone, so threads can share fd_; it may return fewer
    // bytes than asked, hence the loop.
    const ssize_t n = ::pread(fd_, chunk + got, chunk_bytes_ - got, static_cast<off_t>(from + got));
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      fail_system("read", name_, errno);
    }
  }
  // A regular file ends where fstat said, or later if it grows: ending
  // before that means it was cut while it was read.
  if (got < chunk_bytes_ && from + got < size_) {
    fail_shortened(name_);
  }
  got_[k] = got;
  counts_[k] = count_newlines(chunk, got);
}

void Window::finish_load() {
  length_ = 0;
  at_end_ = false;
  for (std::size_t k = 0; k < got_.size(); ++k) {
    length_ += got_[k];
    if (got_[k] < chunk_bytes_) {
      at_end_ = true;
      // If the file grows during the load, later chunks may hold bytes past the gap; their
      // newlines lie beyond length_ and must not count.
      for (std::size_t rest = k + 1; rest < got_.size(); ++rest) {
        counts_[rest] = 0;
      }
      break;
    }
  }
}

void load_window(ThreadedRead& read, Window& window, std::uint64_t offset, std::size_t sides,
                 const std::function<void(std::size_t)>& side) {
  read.failures.clear();
  read.for_each_task(sides + static_cast<std::size_t>(window.chunks()), [&](int t, std::size_t i) {
    if (i < sides) {
      side(i);
      return;
    }
    const auto c = static_cast<int>(i - sides);
    try {
      window.load_chunk(c, offset);
    } catch (...) {
      // Ranked by chunk, not by thread, since any thread may take any chunk.
      read.failures[t].keep(c + 1, std::current_exception());
    }
  });
  read.failures.rethrow_first();
  window.finish_load();
}

}  // namespace rotor::detail
