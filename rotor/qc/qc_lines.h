// The lines of a quantum-chemistry output and the fields of a line: what
// every reader of the layer reads with. Internal to the library.
#pragma once

#include <cstdint>
#include <string_view>

#include "rotor/io/line_source.h"

namespace rotor::detail {

// The lines of an output, numbered from 1, with the failures of a reader
// at the line it stands on. A line longer than the source's block is
// passed over and reads as empty: no line any of these programs writes
// is that long, so where one is wanted the empty text fails as it should.
class QcLines {
 public:
  QcLines(LineSource& source, std::string_view name) : source_(source), name_(name) {}

  // The next line into line(); false at the end of the input.
  bool next();
  std::string_view line() const { return line_; }
  std::int64_t number() const { return source_.line_number(); }
  std::string_view name() const { return name_; }

  // "NAME:LINE: WHAT, 'TEXT'" at the current line.
  [[noreturn]] void fail(std::string_view what, std::string_view text) const;
  // "NAME:LINE: WHAT" at the current line.
  [[noreturn]] void fail(std::string_view what) const;

 private:
  LineSource& source_;
  std::string_view name_;
  std::string_view line_;
};

// The blank-separated fields of a line, one by one.
class Fields {
 public:
  explicit Fields(std::string_view line) : rest_(line) {}
  // The next field; false when none is left.
  bool next(std::string_view& field);
  // How many fields are left, from here.
  std::size_t count() const;

 private:
  std::string_view rest_;
};

// A field that is wholly a finite number: a decimal, with an exponent
// written with E or, as Fortran writes it, D ("0.549637D+00"), and an
// optional sign.
bool parse_number(std::string_view field, double& value);

// A field that is wholly a decimal integer, with an optional '-'.
bool parse_integer(std::string_view field, std::int64_t& value);

// The number of a field, or a failure at the line naming `what` (a
// coordinate, a mass) and quoting the field.
double number_field(const QcLines& lines, std::string_view field, std::string_view what);

// The next field of `fields` as a number, or a failure as number_field's;
// a missing field fails quoting the whole line.
double next_number(const QcLines& lines, Fields& fields, std::string_view what);

// The line without blanks (spaces, tabs) at either end.
std::string_view trimmed(std::string_view line);

// Whether the line is blank.
inline bool blank(std::string_view line) {
  return trimmed(line).empty();
}

}  // namespace rotor::detail
