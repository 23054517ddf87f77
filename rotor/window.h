// The threaded reader's windows: a stretch of the file read with pread by
// all threads at once, a chunk each, with the newlines of each chunk listed
// (or counted), and a cursor over them. Internal to the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "rotor/xyz_reader.h"

namespace rotor::detail {

struct ThreadedRead;

// Memory for each of the two windows, the one worked on and the one read
// meanwhile; their newline lists cost at most a quarter as much again. With
// the output's budget they stay within 64 MiB. It bounds the chunk of each
// thread, whatever their number.
inline constexpr std::size_t window_budget = std::size_t{20} << 20;

// The bytes each of `threads` threads reads at a time.
std::size_t chunk_for(int threads, std::size_t asked);

// A stretch of the file in memory, read by all threads, each of which also
// lists the newlines of its own chunk.
class Window {
 public:
  // Each of `threads` chunks is `chunk_bytes` long: small enough that the
  // window stays far below the atom arrays of a large file, large enough
  // that the handovers between windows cost little.
  Window(int fd, std::string_view name, std::uint64_t size, int threads, std::size_t chunk_bytes)
      : fd_(fd),
        name_(name),
        size_(size),
        // Positions in the window are 32-bit.
        chunk_bytes_(std::clamp<std::size_t>(
            chunk_bytes, 1, std::uint32_t{0xffffffff} / static_cast<std::size_t>(threads))),
        bytes_(new char[chunk_bytes_ * static_cast<std::size_t>(threads)]),
        newlines_(static_cast<std::size_t>(threads)),
        counts_(static_cast<std::size_t>(threads)),
        got_(static_cast<std::size_t>(threads)),
        cut_(static_cast<std::size_t>(threads)) {
    advise_huge_pages(bytes_.get(), capacity());
  }

  // Reads from `offset` on thread t of the pool, then lists the newlines of
  // the chunk, or with `count_only` just counts them, which is several
  // times faster.
  void load_chunk(int t, std::uint64_t offset, bool count_only);

  // After all chunks are loaded: the bytes held, and whether the file ends
  // within them.
  void finish_load();

  const char* data() const { return bytes_.get(); }
  std::size_t capacity() const { return chunk_bytes_ * got_.size(); }
  std::size_t length() const { return length_; }
  bool at_end() const { return at_end_; }
  int chunks() const { return static_cast<int>(newlines_.size()); }
  // The newlines of chunk t, listed unless it was loaded to count only.
  const std::vector<std::uint32_t>& newlines(int t) const {
    return newlines_[static_cast<std::size_t>(t)];
  }
  std::size_t newline_count(int t) const { return counts_[static_cast<std::size_t>(t)]; }
  std::size_t chunk_begin(int t) const { return static_cast<std::size_t>(t) * chunk_bytes_; }
  std::string_view text(std::size_t from, std::size_t to) const {
    return {bytes_.get() + from, to - from};
  }

 private:
  int fd_;
  std::string_view name_;
  std::uint64_t size_;
  std::size_t chunk_bytes_;
  std::unique_ptr<char[]> bytes_;
  std::vector<std::vector<std::uint32_t>> newlines_;
  std::vector<std::size_t> counts_;
  std::vector<std::size_t> got_;
  std::vector<char> cut_;  // ended early, at its newline list's bound
  std::size_t length_ = 0;
  bool at_end_ = false;
};

// Walks the newlines of a window in order, chunk by chunk.
class NewlineCursor {
 public:
  explicit NewlineCursor(const Window& w) : w_(&w) { settle(); }
  // At newline `index` of chunk `chunk`.
  NewlineCursor(const Window& w, int chunk, std::size_t index)
      : w_(&w), chunk_(chunk), index_(index) {
    settle();
  }

  bool done() const { return chunk_ == w_->chunks(); }
  // Position of the current newline; done() must be false.
  std::size_t at() const { return w_->newlines(chunk_)[index_]; }

  // Moves past `count` newlines; false if the window has fewer left.
  bool skip(std::size_t count) {
    while (count > 0 && !done()) {
      const std::size_t left = w_->newlines(chunk_).size() - index_;
      if (count < left) {
        index_ += count;
        return true;
      }
      count -= left;
      ++chunk_;
      index_ = 0;
      settle();
    }
    return count == 0;
  }

 private:
  void settle() {
    while (chunk_ < w_->chunks() && index_ == w_->newlines(chunk_).size()) {
      ++chunk_;
      index_ = 0;
    }
  }

  const Window* w_;
  int chunk_ = 0;
  std::size_t index_ = 0;
};

// Loads the window at `offset` on all threads of `read`.
void load_window(ThreadedRead& read, Window& window, std::uint64_t offset, bool count_only = false);

}  // namespace rotor::detail
