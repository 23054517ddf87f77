/*
 * Splits an input into lines, lines into fields and fields into numbers. QcLines holds the current
 * line, Fields walks along it, and the parse functions report success as a bool, which
 * number_field and next_number turn into a failure at that line. Fields and lines are views, so no
 * text is copied except the short buffer a number is converted in.
 */
#include "rotor/qc/qc_lines.h"

#include <charconv>
#include <cmath>
#include <string>

#include "rotor/io/fail.h"

namespace rotor::detail {
namespace {

// The longest number field taken: far beyond any number these programs
// write, and small enough to convert on the stack.
constexpr std::size_t max_number = 64;

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

bool QcLines::next() {
  for (;;) {
    switch (source_.next_line(line_)) {
      case Got::line:
        return true;
      case Got::long_line:
        // The rest of the long line is read off here, so that the next call starts on a new line
        // and not in the middle of this one.
        while (source_.line_byte() >= 0) {
        }
        line_ = {};
        return true;
      case Got::end:
        line_ = {};
        return false;
    }
  }
}

void QcLines::fail(std::string_view what, std::string_view text) const {
  detail::fail(name_, number(), what, text);
}

void QcLines::fail(std::string_view what) const {
  detail::fail(name_, number(), what);
}

bool Fields::next(std::string_view& field) {
  std::size_t start = 0;
  while (start < rest_.size() && is_blank(rest_[start])) {
    ++start;
  }
  if (start == rest_.size()) {
    rest_ = {};
    return false;
  }
  std::size_t stop = start;
  while (stop < rest_.size() && !is_blank(rest_[stop])) {
    ++stop;
  }
  field = rest_.substr(start, stop - start);
  rest_.remove_prefix(stop);
  return true;
}

std::size_t Fields::count() const {
  // Counting uses up a copy, so the caller's own place in the line stays where it was.
  Fields copy = *this;
  std::size_t n = 0;
  std::string_view field;
  while (copy.next(field)) {
    ++n;
  }
  return n;
}

bool parse_number(std::string_view field, double& value) {
  // One sign, and from_chars takes no '+'.
  if (!field.empty() && field.front() == '+') {
    field.remove_prefix(1);
    // With the '+' gone, "+-5" would otherwise be read as -5.
    if (!field.empty() && (field.front() == '-' || field.front() == '+')) {
      return false;
    }
  }
  // This bound keeps the copy below inside text[].
  if (field.empty() || field.size() > max_number) {
    return false;
  }
  char text[max_number];
  for (std::size_t k = 0; k < field.size(); ++k) {
    const char c = field[k];
    // from_chars knows only E as the exponent mark, so "0.5D+01" is converted as "0.5E+01", which
    // is 5.
    text[k] = c == 'D' || c == 'd' ? 'E' : c;
  }
  const char* end = text + field.size();
  const auto [last, ec] = std::from_chars(text, end, value, std::chars_format::general);
  // The whole field must be used up, so "1.5x" fails; isfinite turns away "inf" and "nan", which
  // from_chars accepts.
  return ec == std::errc() && last == end && std::isfinite(value);
}

bool parse_integer(std::string_view field, std::int64_t& value) {
  const char* end = field.data() + field.size();
  const auto [last, ec] = std::from_chars(field.data(), end, value);
  // from_chars takes no '+', so "+5" fails here although parse_number accepts it.
  return !field.empty() && ec == std::errc() && last == end;
}

double number_field(const QcLines& lines, std::string_view field, std::string_view what) {
  double value = 0.0;
  if (!parse_number(field, value)) {
    lines.fail(std::string(what) + " is not a number", field);
  }
  return value;
}

double next_number(const QcLines& lines, Fields& fields, std::string_view what) {
  std::string_view field;
  if (!fields.next(field)) {
    lines.fail(std::string("the line ends before its ") + std::string(what), lines.line());
  }
  return number_field(lines, field, what);
}

std::string_view trimmed(std::string_view line) {
  while (!line.empty() && is_blank(line.front())) {
    line.remove_prefix(1);
  }
  while (!line.empty() && is_blank(line.back())) {
    line.remove_suffix(1);
  }
  return line;
}

}  // namespace rotor::detail
