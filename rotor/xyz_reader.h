// The XYZ frame reader over a line source. Internal to the library.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <cmath>
#include <string>

#include "rotor/decimal.h"
#include "rotor/fail.h"
#include "rotor/line_source.h"
#include "rotor/nuclide_data.h"
#include "rotor/rotor.h"

namespace rotor::detail {

// Reads the next frame from `lines`: a count line (parsed when natoms is
// count_from_file, passed over otherwise), a title line, and that many atom
// lines, into the three arrays, which end up holding exactly that many atoms.
// Before any frame but the first, blank lines are passed over, and false
// means the input holds nothing more. `input_size` is the whole input's size
// in bytes when it is known: it bounds how large the arrays are made.
// Reads a frame's count line (parsed when natoms is count_from_file, passed
// over otherwise) and title line, and gives its atom count; nullopt when
// only blank lines are left before a frame that is not the first.
std::optional<std::int32_t> read_frame_header(LineSource& lines, std::string_view name,
                                              std::int32_t natoms, std::int32_t ndim, bool first);

// Sizes the three arrays for `atoms` atoms, keeping their capacity.
void size_frame(std::vector<char>& symbols, std::vector<double>& masses,
                std::vector<double>& coords, std::size_t atoms, std::int32_t ndim);

// How many atoms `bytes` of atom lines can hold at most: a line needs at
// least a one-letter symbol and one-digit coordinates, each after a blank
// ("H 0 0 0"). Bounds the arrays, so a huge count on a small file allocates
// nothing large. (An ndim below 1 is refused before anything is allocated.)
std::size_t max_atoms_in(std::uint64_t bytes, std::int32_t ndim);

// Asks for huge pages for a large array before its pages are first touched:
// filling hundreds of megabytes in 4 KiB pages costs the kernel several times
// more than the parsing that fills them.
void advise_huge_pages(void* data, std::size_t bytes);

// Empty, or blanks alone: what may stand between frames and after the last.
inline bool is_blank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

inline const char* skip_spaces(const char* p, const char* end) {
  while (p != end && *p == ' ') {
    ++p;
  }
  return p;
}

inline const char* field_end(const char* p, const char* end) {
  while (p != end && *p != ' ') {
    ++p;
  }
  return p;
}

// Parses atom lines, each into its slots; throws Error naming the line.
// Inline, as it runs for every atom.
class AtomLine {
 public:
  AtomLine(std::string_view name, std::int32_t ndim)
      : name_(name), ndim_(ndim), code_masses_(code_masses()) {}

  void parse(std::string_view line, std::int64_t line_number, char& symbol_out, double& mass_out,
             double* row) const {
    const char* end = line.data() + line.size();
    const char* symbol = skip_spaces(line.data(), end);
    if (symbol == end) {
      fail_short(line, line_number);
    }
    const char* p = field_end(symbol, end);
    // The usual symbol, an element alone or with a label, in one table
    // lookup; mass numbers and faults take the full parse.
    const char* letters_end = nullptr;
    const int code = symbol_code(symbol, p, letters_end);
    double mass = code_masses_[code];
    char letter = *symbol;
    if (code == 0) {
      const std::string_view field(symbol, static_cast<std::size_t>(p - symbol));
      Nuclide nuclide;
      const SymbolFault fault = parse_symbol(field, nuclide);
      if (fault != SymbolFault::none) {
        fail(name_, line_number, symbol_fault_text(fault), field);
      }
      mass = nuclide.mass;
      const char* first_letter = symbol;
      while (is_digit(*first_letter)) {
        ++first_letter;
      }
      letter = *first_letter;
    }
    for (std::int32_t j = 0; j < ndim_; ++j) {
      const char* field = skip_spaces(p, end);
      if (field == end) {
        fail_short(line, line_number);
      }
      double value = 0.0;
      p = parse_coordinate(field, end, value);
      if (p == nullptr) {
        fail_coordinate(field, end, std::isfinite(value), line_number);
      }
      row[j] = value;
    }
    symbol_out = letter;
    mass_out = mass;
  }

 private:
  [[noreturn]] void fail_coordinate(const char* field, const char* end, bool too_large,
                                    std::int64_t line_number) const {
    const std::string_view text(field, static_cast<std::size_t>(field_end(field, end) - field));
    fail(name_, line_number,
         too_large ? "coordinate is beyond 1e100 in magnitude"
                   : "coordinate is not a finite decimal number",
         text);
  }

  [[noreturn]] void fail_short(std::string_view line, std::int64_t line_number) const {
    fail(name_, line_number,
         "atom line needs a symbol and " + std::to_string(ndim_) + " coordinates", line);
  }

  std::string_view name_;
  std::int32_t ndim_;
  const double* code_masses_;  // by symbol code
};

bool read_frame(LineSource& lines, std::string_view name, std::vector<char>& symbols,
                std::vector<double>& masses, std::vector<double>& coords, std::int32_t natoms,
                std::int32_t ndim, std::optional<std::uint64_t> input_size, bool first);

}  // namespace rotor::detail
