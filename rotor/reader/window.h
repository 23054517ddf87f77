// The large frame's windows: a stretch of the file read with pread by all
// threads at once, in chunks taken by whichever thread is free, with the
// newlines of each chunk counted. Internal to the library.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "rotor/io/huge_pages.h"
#include "rotor/reader/threaded_read.h"

namespace rotor::detail {

// Chunks of a window per thread. The threads of a virtual machine's host
// run at uneven speeds, and a job lasts as long as its slowest thread: with
// several chunks each, a thread that is ahead takes another.
inline constexpr int window_chunks_per_thread = 4;

// A stretch of the file in memory, read by all threads.
class Window {
 public:
  // Each of `chunks` chunks is `chunk_bytes` long.
  Window(int fd, std::string_view name, std::uint64_t size, int chunks, std::size_t chunk_bytes)
      : fd_(fd),
        name_(name),
        size_(size),
        chunk_bytes_(std::max<std::size_t>(chunk_bytes, 1)),
        bytes_(new char[chunk_bytes_ * static_cast<std::size_t>(chunks)]),
        counts_(static_cast<std::size_t>(chunks)),
        got_(static_cast<std::size_t>(chunks)) {
    advise_huge_pages(bytes_.get(), chunk_bytes_ * got_.size());
  }

  // Reads chunk c of the window at `offset` and counts its newlines.
  void load_chunk(int c, std::uint64_t offset);

  // After all chunks are loaded: the bytes held, and whether the file ends
  // within them.
  void finish_load();

  const char* data() const { return bytes_.get(); }
  std::size_t length() const { return length_; }
  bool at_end() const { return at_end_; }
  int chunks() const { return static_cast<int>(counts_.size()); }
  std::size_t newline_count(int c) const { return counts_[static_cast<std::size_t>(c)]; }
  std::size_t chunk_begin(int c) const { return static_cast<std::size_t>(c) * chunk_bytes_; }
  std::string_view text(std::size_t from, std::size_t to) const {
    return {bytes_.get() + from, to - from};
  }

 private:
  int fd_;
  std::string_view name_;
  std::uint64_t size_;
  std::size_t chunk_bytes_;
  std::unique_ptr<char[]> bytes_;
  std::vector<std::size_t> counts_;
  std::vector<std::size_t> got_;
  std::size_t length_ = 0;
  bool at_end_ = false;
};

// Loads the window at `offset` on all threads of `read`; the failure of
// the first chunk that fails is thrown. The same threads run side(i) for
// each i < sides too, first: work that touches nothing of the window, so
// that it costs no job of its own.
void load_window(ThreadedRead& read, Window& window, std::uint64_t offset, std::size_t sides = 0,
                 const std::function<void(std::size_t)>& side = {});

// Runs job(t, c) for every chunk c of `window` on the threads t of `read`,
// each thread taking the next chunk left when it is free. The job catches
// what it throws.
template <typename Job>
void for_each_chunk(ThreadedRead& read, const Window& window, Job job) {
  read.for_each_task(static_cast<std::size_t>(window.chunks()),
                     [&](int t, std::size_t c) { job(t, static_cast<int>(c)); });
}

}  // namespace rotor::detail
