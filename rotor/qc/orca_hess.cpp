// An ORCA Hessian file: sections headed "$name". $hessian is its dimension
// 3N, then blocks of columns, each a heading of column numbers (from 0)
// and the 3N rows, a row number and a value a column; $atoms is its count
// N, then a line an atom: symbol, mass, x, y, z (bohr).
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "rotor/io/fail.h"
#include "rotor/qc/hessian.h"
#include "rotor/qc/qc_atoms.h"
#include "rotor/qc/qc_readers.h"
#include "rotor/units.h"

namespace rotor::detail {
namespace {

void next_in_section(QcLines& lines, std::string_view section) {
  if (!lines.next()) {
    lines.fail("the file ends inside " + std::string(section));
  }
}

// The next line that is not blank.
void next_filled(QcLines& lines, std::string_view section) {
  do {
    next_in_section(lines, section);
  } while (blank(lines.line()));
}

std::int64_t count_line(QcLines& lines, std::string_view section) {
  next_filled(lines, section);
  std::int64_t count = 0;
  if (!parse_integer(trimmed(lines.line()), count) || count < 1) {
    lines.fail("expected the count of " + std::string(section), lines.line());
  }
  return count;
}

struct HessFile {
  std::optional<QcFrame> atoms;
  std::vector<double> hessian;
  std::size_t dimension = 0;
  std::int64_t hessian_line = 0;
  std::optional<double> energy;
  std::optional<std::array<double, 3>> dipole;
};

// One block of columns: the heading's numbers, from `first` on, and the
// rows; the values go on to `arrived` in the order they come.
std::size_t read_column_block(QcLines& lines, std::size_t n, std::size_t first,
                              std::vector<double>& arrived) {
  next_filled(lines, "$hessian");
  Fields heading(lines.line());
  std::string_view field;
  std::size_t columns = 0;
  while (heading.next(field)) {
    std::int64_t number = 0;
    if (!parse_integer(field, number) || number != static_cast<std::int64_t>(first + columns)) {
      lines.fail("expected the column numbers of $hessian", lines.line());
    }
    ++columns;
  }
  if (columns == 0 || first + columns > n) {
    lines.fail("expected the column numbers of $hessian", lines.line());
  }
  for (std::size_t row = 0; row < n; ++row) {
    next_in_section(lines, "$hessian");
    Fields fields(lines.line());
    std::int64_t number = -1;
    if (!fields.next(field) || !parse_integer(field, number) ||
        number != static_cast<std::int64_t>(row) || fields.count() != columns) {
      lines.fail("expected row " + std::to_string(row) + " of $hessian, its number and " +
                     std::to_string(columns) + " values",
                 lines.line());
    }
    for (std::size_t c = 0; c < columns; ++c) {
      arrived.push_back(next_number(lines, fields, "hessian value"));
    }
  }
  return columns;
}

void read_hessian(QcLines& lines, HessFile& file) {
  file.hessian_line = lines.number();
  const std::int64_t count = count_line(lines, "$hessian");
  const auto n = static_cast<std::size_t>(count);
  std::vector<double> arrived;
  std::vector<std::size_t> widths;
  for (std::size_t first = 0; first < n; first += widths.back()) {
    widths.push_back(read_column_block(lines, n, first, arrived));
  }
  // Block b holds columns first..first+width-1, row by row.
  file.hessian.assign(n * n, 0.0);
  std::size_t first = 0;
  for (const std::size_t width : widths) {
    for (std::size_t row = 0; row < n; ++row) {
      for (std::size_t c = 0; c < width; ++c) {
        file.hessian[row * n + first + c] = arrived[first * n + row * width + c];
      }
    }
    first += width;
  }
  file.dimension = n;
}

void read_atoms(QcLines& lines, HessFile& file) {
  QcFrame frame;
  frame.line = lines.number();
  const std::int64_t count = count_line(lines, "$atoms");
  for (std::int64_t k = 0; k < count; ++k) {
    next_in_section(lines, "$atoms");
    Fields fields(lines.line());
    std::string_view symbol;
    if (fields.count() != 5) {
      lines.fail("an atom of $atoms is its symbol, mass, x, y and z", lines.line());
    }
    fields.next(symbol);
    frame.elements.push_back(element_of_symbol(lines, symbol));
    frame.file_masses.push_back(next_number(lines, fields, "mass"));
    for (int j = 0; j < 3; ++j) {
      frame.positions.push_back(next_number(lines, fields, "coordinate") * angstrom_per_bohr);
    }
  }
  file.atoms = std::move(frame);
}

// The dipole's three components (e bohr), after its count where one is
// written.
void read_dipole(QcLines& lines, HessFile& file) {
  next_filled(lines, "$dipole_moment");
  if (Fields(lines.line()).count() == 1) {
    next_filled(lines, "$dipole_moment");
  }
  Fields fields(lines.line());
  std::array<double, 3> dipole{};
  for (double& d : dipole) {
    d = next_number(lines, fields, "dipole component") * debye_per_e_bohr;
  }
  file.dipole = dipole;
}

// `section` views the heading line: only until the next line is read.
void take_section(QcLines& lines, std::string_view section, HessFile& file) {
  if (section == "$hessian") {
    read_hessian(lines, file);
  } else if (section == "$atoms") {
    read_atoms(lines, file);
  } else if (section == "$act_energy") {
    next_filled(lines, "$act_energy");
    file.energy = number_field(lines, trimmed(lines.line()), "$act_energy");
  } else if (section == "$dipole_moment") {
    read_dipole(lines, file);
  }
}

}  // namespace

void read_orca_hess(QcLines& lines, const QcSink& each) {
  HessFile file;
  while (lines.next()) {
    const std::string_view line = trimmed(lines.line());
    if (line == "$end") {
      break;
    }
    if (line.starts_with('$')) {
      take_section(lines, line, file);
    }
  }
  if (!file.atoms) {
    lines.fail("no geometry: the file has no $atoms");
  }
  QcFrame& frame = *file.atoms;
  if (file.dimension != 0) {
    if (file.dimension != 3 * frame.elements.size()) {
      fail(lines.name(), file.hessian_line,
           "the hessian is " + std::to_string(file.dimension) + " x " +
               std::to_string(file.dimension) + ", not 3N x 3N for the " +
               std::to_string(frame.elements.size()) + " atoms of $atoms");
    }
    check_symmetric(file.hessian, file.dimension, lines.name(), file.hessian_line);
    frame.hessian = std::move(file.hessian);
  }
  frame.energy = file.energy;
  frame.dipole = file.dipole;
  fill_element_masses(frame);
  each(frame);
}

}  // namespace rotor::detail
