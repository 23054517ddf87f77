#include "rotor/xyz/atom_line.h"

#include <cmath>
#include <string>

#include "rotor/io/fail.h"
#include "rotor/io/line_bytes.h"

namespace rotor::detail {
namespace {

// What a column of an atom line holds.
enum class Column { symbol, coordinate, mass, other };

// What the fields of an atom line have given so far.
struct Given {
  std::uint8_t element = 0;  // atomic number
  double mass = 0.0;
  bool mass_given = false;
};

// Reads one field byte by byte from `c`, its first byte, keeping its bytes
// in `field` when `keep`; gives the byte after it.
template <typename Bytes>
int read_field(Bytes& bytes, int c, bool keep, std::string_view name, std::int64_t line_number,
               std::string& field) {
  field.clear();
  for (; c >= 0 && c != ' '; c = bytes.get()) {
    if (is_control(static_cast<unsigned char>(c))) {
      fail(name, line_number, "NUL or control byte in an atom line", bytes.shown());
    }
    if (c == '\t') {
      fail(name, line_number, "tabs do not separate fields", bytes.shown());
    }
    if (keep) {
      if (field.size() == max_field) {
        fail(name, line_number, "field too long, over 64 KiB", field);
      }
      field += static_cast<char>(c);
    }
  }
  return c;
}

// Takes a whole field of a column: the symbol's element and mass, a
// coordinate into `at`, or the mass a masses column gives.
void take_field(std::string_view name, std::int64_t line_number, Column what,
                const std::string& field, double* at, std::string* symbol_field, Given& given) {
  const char* begin = field.data();
  const char* end = begin + field.size();
  switch (what) {
    case Column::symbol: {
      Nuclide nuclide;
      const SymbolFault fault = parse_symbol(field, nuclide);
      if (fault != SymbolFault::none) {
        fail(name, line_number, symbol_fault_text(fault), field);
      }
      given.element = static_cast<std::uint8_t>(nuclide.z);
      if (symbol_field != nullptr) {
        *symbol_field = field;
      }
      if (!given.mass_given) {
        given.mass = nuclide.mass;
      }
      break;
    }
    case Column::coordinate: {
      double value = 0.0;
      if (parse_coordinate(begin, end, value, max_coordinate) != end) {
        fail(name, line_number,
             std::isfinite(value) ? "coordinate is beyond 1e100 in magnitude"
                                  : "coordinate is not a finite decimal number",
             field);
      }
      *at = value;
      break;
    }
    case Column::mass: {
      double value = 0.0;
      if (parse_coordinate(begin, end, value, max_coordinate) != end || !(value > 0.0)) {
        fail(name, line_number, "mass must be a finite number above 0 (in u)", field);
      }
      given.mass = value;
      given.mass_given = true;
      break;
    }
    case Column::other:
      break;
  }
}

}  // namespace

void AtomLine::parse_text(std::string_view line, std::int64_t line_number,
                          std::uint8_t& element_out, double& mass_out, double* row,
                          std::string* symbol_field) const {
  TextBytes bytes(line);
  parse_bytes(bytes, line_number, element_out, mass_out, row, symbol_field);
}

void AtomLine::parse_long(LineSource& lines, std::uint8_t& element_out, double& mass_out,
                          double* row, std::string* symbol_field) const {
  StreamBytes bytes(lines);
  parse_bytes(bytes, lines.line_number(), element_out, mass_out, row, symbol_field);
}

// Reads the columns in order, and each field byte by byte, so that the
// first fault on the line is the one reported and nothing after it is read.
template <typename Bytes>
void AtomLine::parse_bytes(Bytes& bytes, std::int64_t line_number, std::uint8_t& element_out,
                           double& mass_out, double* row, std::string* symbol_field) const {
  const std::int64_t columns = columns_.extended ? columns_.count : 1 + ndim_;
  const auto kind = [&](std::int64_t col) {
    if (col == columns_.species) {
      return Column::symbol;
    }
    if (col >= columns_.pos && col < columns_.pos + ndim_) {
      return Column::coordinate;
    }
    return col == columns_.masses ? Column::mass : Column::other;
  };
  std::string field;
  Given given;
  int c = bytes.get();
  for (std::int64_t col = 0; col < columns; ++col) {
    while (c == ' ') {
      c = bytes.get();
    }
    if (c < 0) {
      fail(name_, line_number,
           columns_.extended
               ? "atom line has fewer columns than its title's Properties declare"
               : "atom line needs a symbol and " + std::to_string(ndim_) + " coordinates",
           bytes.shown());
    }
    const Column what = kind(col);
    c = read_field(bytes, c, what != Column::other, name_, line_number, field);
    double* at = what == Column::coordinate ? row + (col - columns_.pos) : nullptr;
    take_field(name_, line_number, what, field, at, symbol_field, given);
  }
  for (; c >= 0; c = bytes.get()) {
    if (is_control(static_cast<unsigned char>(c))) {
      fail(name_, line_number, "NUL or control byte in an atom line", bytes.shown());
    }
  }
  element_out = given.element;
  mass_out = given.mass;
}

}  // namespace rotor::detail
