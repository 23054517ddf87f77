#include "rotor/window.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "rotor/fail.h"
#include "rotor/rotor.h"
#include "rotor/threaded_read.h"
#include "rotor/xyz_reader.h"

namespace rotor::detail {

std::size_t chunk_for(int threads, std::size_t asked) {
  return std::max<std::size_t>(1,
                               std::min(asked, window_budget / static_cast<std::size_t>(threads)));
}

void Window::load_chunk(int t, std::uint64_t offset, bool count_only) {
  const auto k = static_cast<std::size_t>(t);
  char* chunk = bytes_.get() + k * chunk_bytes_;
  const std::uint64_t from = offset + k * chunk_bytes_;
  std::size_t got = 0;
  while (got < chunk_bytes_) {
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
    throw Error("cannot read '" + escape(name_) + "': the file became shorter while it was read");
  }
  got_[k] = got;
  cut_[k] = false;
  std::vector<std::uint32_t>& list = newlines_[k];
  list.clear();
  if (count_only) {
    counts_[k] = static_cast<std::size_t>(std::count(chunk, chunk + got, '\n'));
    return;
  }
  // The list holds at most one entry per sixteen bytes, so that it never
  // costs more than a quarter of the chunk: a chunk with more newlines
  // (atom lines shorter than any real geometry writes) ends after the last
  // one listed, and the window with it.
  const std::size_t most = std::max<std::size_t>(1, chunk_bytes_ / 16);
  const char* p = chunk;
  const char* end = chunk + got;
  while (const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
    const char* at = static_cast<const char*>(nl);
    list.push_back(static_cast<std::uint32_t>(static_cast<std::size_t>(at - bytes_.get())));
    p = at + 1;
    if (list.size() == most && p != end) {
      got_[k] = static_cast<std::size_t>(p - chunk);
      cut_[k] = true;
      break;
    }
  }
  counts_[k] = list.size();
}

void Window::finish_load() {
  length_ = 0;
  at_end_ = false;
  for (std::size_t k = 0; k < got_.size(); ++k) {
    length_ += got_[k];
    if (got_[k] < chunk_bytes_) {
      at_end_ = !cut_[k];
      for (std::size_t rest = k + 1; rest < got_.size(); ++rest) {
        newlines_[rest].clear();
        counts_[rest] = 0;
      }
      break;
    }
  }
}

void load_window(ThreadedRead& read, Window& window, std::uint64_t offset, bool count_only) {
  read.on_all_threads([&](int t) { window.load_chunk(t, offset, count_only); });
  window.finish_load();
}

}  // namespace rotor::detail
