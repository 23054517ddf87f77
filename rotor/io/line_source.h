// Lines of a file read in blocks, or of text already in memory. Internal to
// the library.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace rotor::detail {

// Size of one read from a file. Large enough that the system call cost
// vanishes against parsing; a line longer than this is read byte by byte
// rather than held.
inline constexpr std::size_t block_size = std::size_t{1} << 20;
// The least block for a regular file smaller than one block: it comes from
// the heap (below malloc's 128 KiB mmap threshold), so a small file costs no
// mapping of its own, and a file that grows while it is read is still read
// in reads of some size.
inline constexpr std::size_t small_file_block = std::size_t{64} << 10;

// The block for reading a regular file of `size` bytes from `offset`: the
// rest of the file and two bytes (its end is seen in one read), between
// small_file_block and `block`.
inline std::size_t fitted_block(std::size_t block, std::uint64_t size, std::uint64_t offset) {
  const std::uint64_t rest = size > offset ? size - offset : 0;
  return rest + 2 >= block
             ? block
             : std::min(block, std::max(small_file_block, static_cast<std::size_t>(rest + 2)));
}

// An open file, closed when this goes. Opening fails with "cannot open".
class OpenFile {
 public:
  explicit OpenFile(const std::string& path);
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile();
  int fd() const { return fd_; }

 private:
  int fd_;
};

// A line without the CR of a CRLF line end.
inline std::string_view without_cr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  return line;
}

// What next_line found.
enum class Got {
  line,       // a whole line
  long_line,  // a line longer than the buffer: read it with line_byte
  end         // nothing is left
};

// A line is returned without its newline and without the CR of a CRLF line
// end, and stays valid until the next call. Nothing is allocated per line,
// and the buffer never grows: memory stays one block whatever the input.
class LineSource {
 public:
  // Text in memory whose first line is line `first_line` of the input.
  explicit LineSource(std::string_view text, std::int64_t first_line = 1)
      : origin_(text.data()),
        pos_(text.data()),
        end_(text.data() + text.size()),
        line_number_(first_line - 1) {}

  // Reads `fd` from where it stands, in reads of up to `block` bytes; the
  // descriptor stays the caller's to close, `name` is for messages, and the
  // first line read is line `first_line` of the input.
  LineSource(int fd, std::string_view name, std::size_t block = block_size,
             std::int64_t first_line = 1);

  // Starts again at byte `offset` of the file, whose line there is line
  // `first_line`, reading with pread from then on: so several sources can
  // read one descriptor at once. The buffer is kept.
  void restart_at(std::uint64_t offset, std::int64_t first_line) {
    positional_ = true;
    start_ = offset;
    base_ = 0;
    origin_ = pos_ = end_ = buffer_.get();
    line_number_ = first_line - 1;
  }

  // For a regular file: the size fstat gave, so that a file that becomes
  // shorter while it is read is an error rather than a short read. `offset`
  // is where the descriptor stood when reading began.
  void expect_size(std::uint64_t size, std::uint64_t offset) {
    expected_end_ = size;
    start_ = offset;
  }

  // Number of the line last returned or skipped, from 1.
  std::int64_t line_number() const { return line_number_; }

  // Bytes taken from the input so far, up to the end of the last line.
  std::uint64_t consumed() const { return base_ + static_cast<std::uint64_t>(pos_ - origin_); }

  // The next line whole when it fits in the buffer. Text in memory always
  // gives whole lines.
  Got next_line(std::string_view& line) {
    std::size_t scanned = 0;
    for (;;) {
      const std::size_t held = static_cast<std::size_t>(end_ - pos_);
      if (const void* nl = std::memchr(pos_ + scanned, '\n', held - scanned)) {
        const char* stop = static_cast<const char*>(nl);
        line = trim_cr(pos_, stop);
        pos_ = stop + 1;
        ++line_number_;
        return Got::line;
      }
      scanned = held;
      if (fd_ >= 0 && held == capacity_) {
        ++line_number_;
        return Got::long_line;
      }
      if (!fill()) {
        if (pos_ == end_) {
          return Got::end;
        }
        line = trim_cr(pos_, end_);
        pos_ = end_;
        ++line_number_;
        return Got::line;
      }
    }
  }

  // After Got::long_line: the next byte of that line, or -1 at its end,
  // where its newline, and a CR just before the newline or the end of the
  // input, are taken.
  int line_byte() {
    if (end_ - pos_ >= 2 && *pos_ != '\n' && *pos_ != '\r') {
      return static_cast<unsigned char>(*pos_++);
    }
    return line_byte_slow();
  }

  // Passes over a line without holding it, however long it is.
  bool skip();

 private:
  static std::string_view trim_cr(const char* begin, const char* end) {
    return without_cr({begin, static_cast<std::size_t>(end - begin)});
  }

  int line_byte_slow();

  // Moves the unread rest to the front and reads more. False when nothing
  // more can be read.
  bool fill();

  int fd_ = -1;
  std::string_view name_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::uint64_t base_ = 0;        // input offset of origin_
  const char* origin_ = nullptr;  // start of the text or of the buffer
  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  std::int64_t line_number_ = 0;
  std::uint64_t start_ = 0;         // file offset of the first byte read
  std::uint64_t expected_end_ = 0;  // 0: not known
  bool positional_ = false;         // reads with pread at start_ + base_ + held
};

}  // namespace rotor::detail
