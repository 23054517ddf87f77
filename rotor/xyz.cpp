#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "rotor/rotor.h"

namespace rotor {
namespace {

// Size of one read from a file. Large enough that the system call cost
// vanishes against parsing; the buffer grows only for longer lines.
constexpr std::size_t block_size = std::size_t{1} << 20;

// An atom line needs at least a one-letter symbol and one-digit coordinates,
// each after a blank: "H 0 0 0". Bounds how many atoms a file of known size
// can hold, so a huge count on a small file allocates nothing large. (An
// ndim below 1 is refused by the reader before anything is allocated.)
std::size_t max_atoms_in(std::size_t bytes, std::int32_t ndim) {
  return ndim < 1 ? 0 : bytes / (2 * static_cast<std::size_t>(ndim) + 1);
}

// Without a known size, arrays start this large and double as atoms arrive.
constexpr std::size_t initial_atoms = std::size_t{1} << 16;

// Quoted text in messages: control and non-ASCII bytes escaped so the
// message stays one printable line, and long text cut short.
std::string quote(std::string_view text) {
  constexpr std::size_t max_shown = 60;
  std::string out = "'";
  for (std::size_t i = 0; i < text.size() && i < max_shown; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c >= 0x7f) {
      static constexpr char hex[] = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 0xf];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > max_shown) {
    out += "...";
  }
  out += "'";
  return out;
}

[[noreturn]] void fail(std::string_view name, std::int64_t line, std::string_view what) {
  throw Error(std::string(name) + ":" + std::to_string(line) + ": " + std::string(what));
}

[[noreturn]] void fail(std::string_view name, std::int64_t line, std::string_view what,
                       std::string_view text) {
  fail(name, line, std::string(what) + ", " + quote(text));
}

[[noreturn]] void fail_system(std::string_view action, std::string_view name, int err) {
  throw Error("cannot " + std::string(action) + " " + quote(name) + ": " + std::strerror(err));
}

// Lines of a file read in large blocks, or of text already in memory. A line
// is returned without its newline and without the CR of a CRLF line end.
class LineSource {
 public:
  explicit LineSource(std::string_view text) : pos_(text.data()), end_(text.data() + text.size()) {}

  LineSource(int fd, std::string_view name)
      : fd_(fd), name_(name), buffer_(new char[block_size]), capacity_(block_size) {
    pos_ = end_ = buffer_.get();
  }

  std::int64_t line_number() const { return line_number_; }

  bool next(std::string_view& line) {
    std::size_t scanned = 0;
    for (;;) {
      const std::size_t held = static_cast<std::size_t>(end_ - pos_);
      if (const void* nl = std::memchr(pos_ + scanned, '\n', held - scanned)) {
        const char* stop = static_cast<const char*>(nl);
        line = trim_cr(pos_, stop);
        pos_ = stop + 1;
        ++line_number_;
        return true;
      }
      scanned = held;
      if (!fill()) {
        if (pos_ == end_) {
          return false;
        }
        line = trim_cr(pos_, end_);
        pos_ = end_;
        ++line_number_;
        return true;
      }
    }
  }

  // Passes over a line without holding it, however long it is.
  bool skip() {
    bool any = false;
    for (;;) {
      if (const void* nl = std::memchr(pos_, '\n', static_cast<std::size_t>(end_ - pos_))) {
        pos_ = static_cast<const char*>(nl) + 1;
        ++line_number_;
        return true;
      }
      any = any || pos_ != end_;
      pos_ = end_;
      if (!fill()) {
        line_number_ += any ? 1 : 0;
        return any;
      }
    }
  }

 private:
  static std::string_view trim_cr(const char* begin, const char* end) {
    if (end != begin && end[-1] == '\r') {
      --end;
    }
    return {begin, static_cast<std::size_t>(end - begin)};
  }

  // Moves the unread rest to the front, grows the buffer if a line fills it,
  // and reads more. False when nothing more can be read.
  bool fill() {
    if (fd_ < 0) {
      return false;
    }
    const std::size_t held = static_cast<std::size_t>(end_ - pos_);
    if (held == capacity_) {
      std::unique_ptr<char[]> bigger(new char[2 * capacity_]);
      std::memcpy(bigger.get(), pos_, held);
      buffer_ = std::move(bigger);
      capacity_ *= 2;
    } else if (held != 0 && pos_ != buffer_.get()) {
      std::memmove(buffer_.get(), pos_, held);
    }
    char* start = buffer_.get();
    pos_ = start;
    end_ = start + held;
    for (;;) {
      const ssize_t got = ::read(fd_, start + held, capacity_ - held);
      if (got > 0) {
        end_ += got;
        return true;
      }
      if (got == 0) {
        return false;
      }
      if (errno != EINTR) {
        fail_system("read", name_, errno);
      }
    }
  }

  int fd_ = -1;
  std::string_view name_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  std::int64_t line_number_ = 0;
};

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

const char* skip_spaces(const char* p, const char* end) {
  while (p != end && *p == ' ') {
    ++p;
  }
  return p;
}

const char* field_end(const char* p, const char* end) {
  while (p != end && *p != ' ') {
    ++p;
  }
  return p;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Exact powers of ten: every one up to 1e22 is a double without rounding.
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Eight ASCII digits at p, read as one little-endian word, or false. The
// checks and the conversion work on all eight bytes at once.
bool eight_digits(const char* p, std::uint64_t& value) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if ((((word & 0xF0F0F0F0F0F0F0F0) | (((word + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) !=
       0x3333333333333333)) {
    return false;
  }
  word = ((word & 0x0F0F0F0F0F0F0F0F) * 2561) >> 8;
  word = ((word & 0x00FF00FF00FF00FF) * 6553601) >> 16;
  value = ((word & 0x0000FFFF0000FFFF) * 42949672960001) >> 32;
  return true;
}

// Appends the run of digits at p to `digits`; returns the end of the run.
const char* take_digits(const char* p, const char* end, std::uint64_t& digits) {
  std::uint64_t eight = 0;
  while (end - p >= 8 && eight_digits(p, eight)) {
    digits = digits * 100000000 + eight;
    p += 8;
  }
  while (p != end && is_digit(*p)) {
    digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
    ++p;
  }
  return p;
}

// Plain decimals such as -73.22467120, the way nearly every program writes
// coordinates. With at most 2^53 in the digits, both the digits and the power
// of ten are exact doubles, so one division gives the correctly rounded value:
// the same bits as from_chars, in a fraction of its time. False for anything
// else, which from_chars then takes. (Up to 19 digits cannot overflow the
// 64-bit sum; longer runs wrap harmlessly and are refused.)
bool parse_plain_decimal(const char* p, const char* end, double& value, const char*& stop) {
  const bool negative = *p == '-';
  p += negative ? 1 : 0;
  std::uint64_t digits = 0;
  const char* first = p;
  p = take_digits(p, end, digits);
  if (p == first) {
    return false;
  }
  std::ptrdiff_t count = p - first;
  std::ptrdiff_t decimals = 0;
  if (p != end && *p == '.') {
    const char* fraction = ++p;
    p = take_digits(p, end, digits);
    decimals = p - fraction;
    if (decimals == 0) {
      return false;
    }
    count += decimals;
  }
  constexpr std::uint64_t max_exact = std::uint64_t{1} << 53;
  if ((p != end && *p != ' ') || count > 19 || digits > max_exact || decimals > 22) {
    return false;
  }
  // Through int64, as digits <= 2^53: a single conversion instruction.
  const double magnitude =
      static_cast<double>(static_cast<std::int64_t>(digits)) / exact_powers_of_ten[decimals];
  value = negative ? -magnitude : magnitude;
  stop = p;
  return true;
}

// Converts the field that starts at p, which must be wholly a finite decimal
// number no larger than max_coordinate, and returns its end, or nullptr. On
// failure `value` is NaN unless the field was a number, only too large.
// from_chars finds the end as it converts, so each character is looked at
// once; it does not depend on the locale and takes no sign '+', which is
// allowed here.
const char* parse_coordinate(const char* p, const char* end, double& value) {
  if (*p == '+') {
    ++p;
    if (p != end && *p == '-') {
      value = std::numeric_limits<double>::quiet_NaN();
      return nullptr;
    }
  }
  const char* stop = nullptr;
  if (p != end && parse_plain_decimal(p, end, value, stop)) {
    return stop;  // at most 19 digits: always within range
  }
  const auto [last, ec] = std::from_chars(p, end, value, std::chars_format::general);
  if (ec != std::errc() || (last != end && *last != ' ') || !std::isfinite(value)) {
    value = std::numeric_limits<double>::quiet_NaN();
    return nullptr;
  }
  return std::fabs(value) > max_coordinate ? nullptr : last;
}

class GeometryReader {
 public:
  GeometryReader(LineSource& lines, std::string_view name, std::vector<char>& symbols,
                 std::vector<double>& masses, std::vector<double>& coords, std::int32_t ndim)
      : lines_(lines),
        name_(name),
        symbols_(symbols),
        masses_(masses),
        coords_(coords),
        ndim_(ndim) {
    for (std::size_t c = 0; c < mass_of_.size(); ++c) {
      mass_of_[c] = atom_mass(static_cast<char>(c));
    }
  }

  // `room` is how many atoms the input can hold at most, if known.
  void read(std::int32_t natoms, std::size_t room) {
    if (ndim_ < 1) {
      throw Error("read_xyz needs at least 1 coordinate per atom, got " + std::to_string(ndim_));
    }
    if (natoms < 0) {
      throw Error("read_xyz needs a positive atom count, got " + std::to_string(natoms));
    }
    std::string_view line;
    if (natoms == count_from_file) {
      if (!lines_.next(line)) {
        fail(name_, 1, "file is empty");
      }
      const std::optional<std::int32_t> count = parse_atom_count(line);
      if (!count) {
        fail(name_, 1, "atom count must be an integer from 1 to 2147483647", line);
      }
      natoms = *count;
    } else if (!lines_.skip()) {
      fail(name_, 1, "file is empty");
    }
    lines_.skip();

    const auto wanted = static_cast<std::size_t>(natoms);
    resize(std::min(wanted, room));
    for (std::int32_t i = 0; i < natoms; ++i) {
      if (!lines_.next(line)) {
        fail(name_, lines_.line_number() + 1,
             "expected " + std::to_string(natoms) + " atoms, found " + std::to_string(i));
      }
      if (static_cast<std::size_t>(i) == symbols_.size()) {
        resize(std::min(wanted, std::max(2 * symbols_.size(), initial_atoms)));
      }
      parse_atom(line, i);
    }
  }

 private:
  void resize(std::size_t atoms) {
    grow(symbols_, atoms);
    grow(masses_, atoms);
    grow(coords_, atoms * static_cast<std::size_t>(ndim_));
  }

  // Sizes an array before its pages are first touched, and asks for huge
  // pages: filling hundreds of megabytes in 4 KiB pages costs the kernel
  // several times more than the parsing that fills them.
  template <typename T>
  static void grow(std::vector<T>& v, std::size_t n) {
    if (n > v.capacity()) {
      v.reserve(n);
      constexpr std::uintptr_t huge = std::uintptr_t{1} << 21;  // 2 MiB, x86-64
      const auto begin = reinterpret_cast<std::uintptr_t>(v.data());
      const std::uintptr_t first = (begin + huge - 1) & ~(huge - 1);
      const std::uintptr_t last = (begin + n * sizeof(T)) & ~(huge - 1);
      if (last > first) {
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
      }
    }
    v.resize(n);
  }

  void parse_atom(std::string_view line, std::int32_t i) {
    const char* end = line.data() + line.size();
    const char* symbol = skip_spaces(line.data(), end);
    if (symbol == end) {
      fail_short(line);
    }
    const char* p = field_end(symbol, end);
    const bool one_letter = p == symbol + 1 || !is_letter(symbol[1]);
    const auto code = static_cast<unsigned char>(*symbol);
    const double mass = one_letter && code < mass_of_.size() ? mass_of_[code] : -1.0;
    if (mass <= 0.0) {
      const std::string_view field(symbol, static_cast<std::size_t>(p - symbol));
      fail(name_, lines_.line_number(),
           "unknown element " + quote(field) + " (supported: H D C N O F S)");
    }
    double* row = coords_.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(ndim_);
    for (std::int32_t j = 0; j < ndim_; ++j) {
      const char* field = skip_spaces(p, end);
      if (field == end) {
        fail_short(line);
      }
      double value = 0.0;
      p = parse_coordinate(field, end, value);
      if (p == nullptr) {
        fail_coordinate(field, end, std::isfinite(value));
      }
      row[j] = value;
    }
    symbols_[static_cast<std::size_t>(i)] = *symbol;
    masses_[static_cast<std::size_t>(i)] = mass;
  }

  [[noreturn]] void fail_coordinate(const char* field, const char* end, bool too_large) {
    const std::string_view text(field, static_cast<std::size_t>(field_end(field, end) - field));
    fail(name_, lines_.line_number(),
         too_large ? "coordinate is beyond 1e100 in magnitude"
                   : "coordinate is not a finite decimal number",
         text);
  }

  [[noreturn]] void fail_short(std::string_view line) {
    fail(name_, lines_.line_number(),
         "atom line needs a symbol and " + std::to_string(ndim_) + " coordinates", line);
  }

  LineSource& lines_;
  std::string_view name_;
  std::vector<char>& symbols_;
  std::vector<double>& masses_;
  std::vector<double>& coords_;
  std::int32_t ndim_;
  std::array<double, 128> mass_of_;  // atom_mass of each ASCII character
};

// Closes the descriptor however the read ends.
struct FileCloser {
  int fd;
  ~FileCloser() { ::close(fd); }
};

}  // namespace

std::optional<std::int32_t> parse_atom_count(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && blank(text.back())) {
    text.remove_suffix(1);
  }
  if (text.empty() || !is_digit(text.front())) {
    return std::nullopt;
  }
  std::int32_t count = 0;
  const auto [stop, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (ec != std::errc() || stop != text.data() + text.size() || count < 1) {
    return std::nullopt;
  }
  return count;
}

void parse_xyz(std::string_view text, std::string_view name, std::vector<char>& symbols,
               std::vector<double>& masses, std::vector<double>& coords, std::int32_t natoms,
               std::int32_t ndim) {
  LineSource lines(text);
  GeometryReader reader(lines, name, symbols, masses, coords, ndim);
  reader.read(natoms, max_atoms_in(text.size(), ndim));
}

void read_xyz(const std::string& filename, std::vector<char>& symbols, std::vector<double>& masses,
              std::vector<double>& coords, std::int32_t natoms, std::int32_t ndim) {
  const int fd = ::open(filename.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    fail_system("open", filename, errno);
  }
  FileCloser closer{fd};
  struct stat info {};
  std::size_t room = initial_atoms;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    room = max_atoms_in(static_cast<std::size_t>(info.st_size), ndim);
  }
  LineSource lines(fd, filename);
  GeometryReader reader(lines, filename, symbols, masses, coords, ndim);
  reader.read(natoms, room);
}

}  // namespace rotor
