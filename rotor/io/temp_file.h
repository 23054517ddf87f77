// A scratch file for data that outgrows memory. Internal to the library.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace rotor::detail {

// A file in $TMPDIR (/tmp when it is unset or empty) that has no name from
// the moment it exists: it is made with O_TMPFILE, or made and unlinked at
// once where the file system has no O_TMPFILE. So no way out of the
// process, not even SIGKILL, leaves it behind; its blocks are freed when
// the descriptor closes.
class TempFile {
 public:
  // Throws Error naming the directory when no file can be made there.
  TempFile();
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Writes `bytes` at the end and returns where they start. Safe to call
  // from several threads at once: each call has its own stretch of the
  // file. Throws Error when the write fails (the disk is full).
  std::uint64_t append(const void* data, std::size_t bytes);

  // Reads `bytes` from `offset`, which earlier appends wrote. Safe to call
  // from several threads at once.
  void read(std::uint64_t offset, void* data, std::size_t bytes) const;

  std::uint64_t size() const { return size_.load(std::memory_order_relaxed); }

  // Where the file is made: $TMPDIR, or /tmp.
  static std::string directory();

 private:
  int fd_ = -1;
  std::string directory_;
  std::atomic<std::uint64_t> size_{0};
};

}  // namespace rotor::detail
