// Parsing of atom lines, plain or laid out by an extended-XYZ title.
// Internal to the library.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rotor/elements.h"
#include "rotor/error.h"
#include "rotor/inertia.h"
#include "rotor/io/decimal.h"
#include "rotor/io/line_bytes.h"
#include "rotor/io/line_source.h"
#include "rotor/physics/nuclide_data.h"

namespace rotor::detail {

// The longest symbol, coordinate or mass field held, in bytes: far beyond
// any number or label, and small enough that no line costs memory.
inline constexpr std::size_t max_field = std::size_t{64} << 10;

// Where the fields of an atom line stand. A plain line is the symbol, then
// ndim coordinates; an extended-XYZ title can put them in any columns, add
// a mass column, and declare others to pass over.
struct Columns {
  bool extended = false;
  std::int64_t species = 0;
  std::int64_t pos = 1;      // the first of ndim coordinate columns
  std::int64_t masses = -1;  // none
  std::int64_t count = 0;    // columns declared, 0 for a plain line
  // The title's dipole="X Y Z", in e angstrom, when it was asked for.
  std::optional<std::array<double, 3>> dipole;
  // The title's energy in hartree, when it was asked for.
  std::optional<double> energy;
};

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
// Plain lines held whole take an inline path that checks only for
// success; anything else, and every failure, takes the one general parse
// that reads bytes in order and gives each fault its message, so a line
// fails the same way whether it was held whole or read byte by byte.
class AtomLine {
 public:
  AtomLine(std::string_view name, std::int32_t ndim, const Columns& columns = {})
      : name_(name), ndim_(ndim), columns_(columns), code_masses_(code_masses()) {}

  // With `field`, the symbol field as written is stored there too.
  void parse(std::string_view line, std::int64_t line_number, std::uint8_t& element_out,
             double& mass_out, double* row, std::string* field = nullptr) const {
    if (field != nullptr || columns_.extended || !parse_plain(line, element_out, mass_out, row)) {
      parse_text(line, line_number, element_out, mass_out, row, field);
    }
  }

  // The line that next_line has just found too long to hold.
  void parse_long(LineSource& lines, std::uint8_t& element_out, double& mass_out, double* row,
                  std::string* field = nullptr) const;

 private:
  // The usual line, an element alone or with a label and plain decimals, in
  // one table lookup and one scan per field; false for anything else.
  bool parse_plain(std::string_view line, std::uint8_t& element_out, double& mass_out,
                   double* row) const {
    const char* end = line.data() + line.size();
    const char* symbol = skip_spaces(line.data(), end);
    const char* p = field_end(symbol, end);
    const char* letters_end = nullptr;
    const int code = symbol_code(symbol, p, letters_end);
    if (code == 0 || !clean(letters_end, p, true) ||
        static_cast<std::size_t>(p - symbol) > max_field) {
      return false;
    }
    for (std::int32_t j = 0; j < ndim_; ++j) {
      const char* field = skip_spaces(p, end);
      if (field == end) {
        return false;
      }
      double value = 0.0;
      p = parse_coordinate(field, end, value, max_coordinate);
      if (p == nullptr || static_cast<std::size_t>(p - field) > max_field) {
        return false;
      }
      row[j] = value;
    }
    if (!clean(p, end, false)) {
      return false;
    }
    element_out = code_element(code);
    mass_out = code_masses_[code];
    return true;
  }

  // No byte in [p, end) is a control byte, or with `no_tab` a tab.
  static bool clean(const char* p, const char* end, bool no_tab) {
    for (; p != end; ++p) {
      const auto c = static_cast<unsigned char>(*p);
      if (is_control(c) || (no_tab && c == '\t')) {
        return false;
      }
    }
    return true;
  }

  void parse_text(std::string_view line, std::int64_t line_number, std::uint8_t& element_out,
                  double& mass_out, double* row, std::string* symbol_field) const;

  template <typename Bytes>
  void parse_bytes(Bytes& bytes, std::int64_t line_number, std::uint8_t& element_out,
                   double& mass_out, double* row, std::string* symbol_field) const;

  std::string_view name_;
  std::int32_t ndim_;
  Columns columns_;
  const double* code_masses_;  // by symbol code
};

}  // namespace rotor::detail
