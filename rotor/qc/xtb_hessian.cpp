// xtb's `hessian` file: "$hessian", then the whole 3N x 3N matrix in
// hartree/bohr^2, each row from a line of its own, five values a line.
// The file does not say N: the rows' lines do.
#include <cmath>
#include <string>
#include <vector>

#include "rotor/io/fail.h"
#include "rotor/qc/hessian.h"
#include "rotor/qc/qc_readers.h"

namespace rotor::detail {
namespace {

// The values on each full line of a row.
constexpr std::size_t values_per_line = 5;

// The values of the lines after "$hessian", up to the end or the next
// "$" line, and how many each line held.
void read_values(QcLines& lines, std::vector<double>& values, std::vector<std::size_t>& per_line) {
  while (lines.next()) {
    const std::string_view line = trimmed(lines.line());
    if (line.starts_with('$')) {
      break;
    }
    if (line.empty()) {
      continue;
    }
    Fields fields(line);
    std::string_view field;
    std::size_t count = 0;
    while (fields.next(field)) {
      values.push_back(number_field(lines, field, "a hessian value"));
      ++count;
    }
    if (count > values_per_line) {
      lines.fail("a line of $hessian holds at most five values", lines.line());
    }
    per_line.push_back(count);
  }
}

// Whether the lines are n rows of n values, each row five a line from a
// line of its own.
bool rows_of(std::size_t n, const std::vector<std::size_t>& per_line) {
  const std::size_t lines_per_row = (n + values_per_line - 1) / values_per_line;
  if (per_line.size() != n * lines_per_row) {
    return false;
  }
  for (std::size_t k = 0; k < per_line.size(); ++k) {
    const bool last = k % lines_per_row == lines_per_row - 1;
    const std::size_t expected = last ? n - (lines_per_row - 1) * values_per_line : values_per_line;
    if (per_line[k] != expected) {
      return false;
    }
  }
  return true;
}

}  // namespace

void read_xtb_hessian(QcLines& lines, const QcSink& each) {
  while (lines.next() && trimmed(lines.line()) != "$hessian") {
  }
  if (trimmed(lines.line()) != "$hessian") {
    lines.fail("no $hessian in the file");
  }
  QcFrame frame;
  frame.line = lines.number();
  std::vector<std::size_t> per_line;
  read_values(lines, frame.hessian, per_line);
  const auto n = static_cast<std::size_t>(std::llround(std::sqrt(frame.hessian.size())));
  if (frame.hessian.empty() || n * n != frame.hessian.size() || n % 3 != 0 ||
      !rows_of(n, per_line)) {
    fail(lines.name(), frame.line,
         "the hessian's " + std::to_string(frame.hessian.size()) +
             " values are not 3N rows of 3N values, a row from a line of its own");
  }
  check_symmetric(frame.hessian, n, lines.name(), frame.line);
  each(frame);
}

}  // namespace rotor::detail
