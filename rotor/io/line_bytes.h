// One line as a run of bytes, from text held whole or from a line source
// that reads it without holding it, for the parsers that read byte by byte.
// Internal to the library.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "rotor/io/line_source.h"

namespace rotor::detail {

// A byte that no line of numbers can hold: NUL and the other control bytes
// but tab and CR (LF ends lines), and DEL.
inline bool is_control(unsigned char c) {
  return (c < 0x20 && c != '\t' && c != '\r') || c == 0x7f;
}

// Empty, or blanks alone: what may stand between frames and after the last.
inline bool is_blank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Bytes of a line in memory. get() gives the next byte, -1 at the end;
// shown() is the line for a message.
class TextBytes {
 public:
  explicit TextBytes(std::string_view line) : line_(line) {}
  int get() { return i_ < line_.size() ? static_cast<unsigned char>(line_[i_++]) : -1; }
  std::string_view shown() const { return line_; }

 private:
  std::string_view line_;
  std::size_t i_ = 0;
};

// Bytes of a line too long to hold, as LineSource::line_byte gives them.
// Only the start of the line is kept, as much as a message shows.
class StreamBytes {
 public:
  explicit StreamBytes(LineSource& lines) : lines_(lines) {}
  int get() {
    if (ended_) {
      return -1;
    }
    const int c = lines_.line_byte();
    if (c < 0) {
      ended_ = true;
    } else if (start_.size() < kept) {
      start_ += static_cast<char>(c);
    }
    return c;
  }
  // The start of the line, read on if need be to show what a message of
  // the whole line would: quote() shows 60 bytes, and "..." past them.
  std::string_view shown() {
    while (!ended_ && start_.size() < kept) {
      get();
    }
    return start_;
  }

 private:
  static constexpr std::size_t kept = 61;
  LineSource& lines_;
  std::string start_;
  bool ended_ = false;
};

}  // namespace rotor::detail
