#include <sys/mman.h>

#include <algorithm>
#include <string>

#include "rotor/decimal.h"
#include "rotor/fail.h"
#include "rotor/line_source.h"
#include "rotor/nuclide_data.h"
#include "rotor/rotor.h"
#include "rotor/xyz_reader.h"

namespace rotor {
namespace {

using detail::fail;
using detail::is_digit;
using detail::LineSource;
using detail::parse_coordinate;

// An atom line needs at least a one-letter symbol and one-digit coordinates,
// each after a blank: "H 0 0 0". Bounds how many atoms a file of known size
// can hold, so a huge count on a small file allocates nothing large. (An
// ndim below 1 is refused by the reader before anything is allocated.)
std::size_t max_atoms_in(std::uint64_t bytes, std::int32_t ndim) {
  return ndim < 1 ? 0
                  : static_cast<std::size_t>(bytes / (2 * static_cast<std::uint64_t>(ndim) + 1));
}

// Without a known size, arrays start this large and double as atoms arrive.
constexpr std::size_t initial_atoms = std::size_t{1} << 16;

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

bool is_blank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Sizes an array before its pages are first touched, and asks for huge
// pages: filling hundreds of megabytes in 4 KiB pages costs the kernel
// several times more than the parsing that fills them. Capacity is kept, so
// frames after the largest one allocate nothing.
template <typename T>
void grow(std::vector<T>& v, std::size_t n) {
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

class FrameParser {
 public:
  FrameParser(LineSource& lines, std::string_view name, std::vector<char>& symbols,
              std::vector<double>& masses, std::vector<double>& coords, std::int32_t ndim)
      : lines_(lines),
        name_(name),
        symbols_(symbols),
        masses_(masses),
        coords_(coords),
        ndim_(ndim),
        code_masses_(detail::code_masses()) {}

  bool read(std::int32_t natoms, std::optional<std::uint64_t> input_size, bool first) {
    if (ndim_ < 1) {
      throw Error("read_xyz needs at least 1 coordinate per atom, got " + std::to_string(ndim_));
    }
    if (natoms < 0) {
      throw Error("read_xyz needs a positive atom count, got " + std::to_string(natoms));
    }
    std::string_view line;
    if (first) {
      // The count line is held only if it is to be read.
      const bool got = natoms == count_from_file ? lines_.next(line) : lines_.skip();
      if (!got) {
        fail(name_, 1, "file is empty");
      }
    } else {
      do {
        if (!lines_.next(line)) {
          return false;
        }
      } while (is_blank(line));
    }
    if (natoms == count_from_file) {
      const std::optional<std::int32_t> count = parse_atom_count(line);
      if (!count) {
        fail(name_, lines_.line_number(), "atom count must be an integer from 1 to 2147483647",
             line);
      }
      natoms = *count;
    }
    lines_.skip();

    const auto wanted = static_cast<std::size_t>(natoms);
    const std::size_t room =
        input_size ? max_atoms_in(*input_size - std::min(*input_size, lines_.consumed()), ndim_)
                   : initial_atoms;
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
    return true;
  }

 private:
  void resize(std::size_t atoms) {
    grow(symbols_, atoms);
    grow(masses_, atoms);
    grow(coords_, atoms * static_cast<std::size_t>(ndim_));
  }

  void parse_atom(std::string_view line, std::int32_t i) {
    const char* end = line.data() + line.size();
    const char* symbol = skip_spaces(line.data(), end);
    if (symbol == end) {
      fail_short(line);
    }
    const char* p = field_end(symbol, end);
    // The usual symbol, an element alone or with a label, in one table
    // lookup; mass numbers and faults take the full parse.
    const char* letters_end = nullptr;
    const int code = detail::symbol_code(symbol, p, letters_end);
    double mass = code_masses_[code];
    char letter = *symbol;
    if (code == 0) {
      const std::string_view field(symbol, static_cast<std::size_t>(p - symbol));
      Nuclide nuclide;
      const SymbolFault fault = parse_symbol(field, nuclide);
      if (fault != SymbolFault::none) {
        fail(name_, lines_.line_number(), symbol_fault_text(fault), field);
      }
      mass = nuclide.mass;
      const char* first_letter = symbol;
      while (is_digit(*first_letter)) {
        ++first_letter;
      }
      letter = *first_letter;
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
    symbols_[static_cast<std::size_t>(i)] = letter;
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
  const double* code_masses_;  // by symbol code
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

namespace detail {

bool read_frame(LineSource& lines, std::string_view name, std::vector<char>& symbols,
                std::vector<double>& masses, std::vector<double>& coords, std::int32_t natoms,
                std::int32_t ndim, std::optional<std::uint64_t> input_size, bool first) {
  FrameParser parser(lines, name, symbols, masses, coords, ndim);
  return parser.read(natoms, input_size, first);
}

}  // namespace detail
}  // namespace rotor
