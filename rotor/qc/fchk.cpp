// A formatted checkpoint: a heading line a quantity (its name in columns
// 1-40, its type, I or R or C, in column 44, then its value or "N=" and a
// count), an array's values on the lines after it. All in one orientation,
// in atomic units.
#include <string>
#include <vector>

#include "rotor/io/fail.h"
#include "rotor/qc/hessian.h"
#include "rotor/qc/qc_atoms.h"
#include "rotor/qc/qc_readers.h"
#include "rotor/units.h"

namespace rotor::detail {
namespace {

// Where a heading's name ends and its type stands.
constexpr std::size_t name_width = 40;
constexpr std::size_t type_column = 43;

struct Heading {
  std::string_view name;
  char type = ' ';
  bool array = false;
  std::string_view value;  // the scalar, or the count of an array
};

// A heading starts in column 1; the values of an array are indented.
bool heading_line(std::string_view line) {
  return !line.empty() && line.front() != ' ';
}

Heading parse_heading(std::string_view line) {
  Heading heading;
  heading.name = trimmed(line.substr(0, std::min(line.size(), name_width)));
  if (line.size() > type_column) {
    heading.type = line[type_column];
    std::string_view rest = trimmed(line.substr(type_column + 1));
    heading.array = rest.starts_with("N=");
    heading.value = trimmed(heading.array ? rest.substr(2) : rest);
  }
  return heading;
}

std::int64_t array_count(const QcLines& lines, const Heading& heading) {
  std::int64_t count = 0;
  if (!heading.array || !parse_integer(heading.value, count) || count < 0) {
    lines.fail("expected an array, 'N=' and its count", lines.line());
  }
  return count;
}

// The values of an array heading, from the lines after it. Held as they
// come, so a count larger than the file allocates nothing large.
std::vector<double> read_array(QcLines& lines, const Heading& heading, std::string_view what) {
  const std::int64_t count = array_count(lines, heading);
  const std::string name(heading.name);  // the heading's line goes with the next
  std::vector<double> values;
  while (static_cast<std::int64_t>(values.size()) < count) {
    if (!lines.next() || heading_line(lines.line())) {
      lines.fail(name + " ends before its " + std::to_string(count) + " values");
    }
    Fields fields(lines.line());
    std::string_view field;
    while (fields.next(field)) {
      if (static_cast<std::int64_t>(values.size()) == count) {
        lines.fail("more values than " + name + "'s count", field);
      }
      values.push_back(number_field(lines, field, what));
    }
  }
  return values;
}

struct Checkpoint {
  std::vector<double> numbers;  // atomic numbers
  std::vector<double> coordinates;
  std::vector<double> weights;
  std::vector<double> dipole;
  std::vector<double> force_constants;
  std::optional<double> energy;
  std::int64_t geometry_line = 0;
  std::int64_t force_constants_line = 0;
};

void take_heading(QcLines& lines, const Heading& heading, Checkpoint& c) {
  const std::int64_t line = lines.number();
  if (heading.name == "Atomic numbers") {
    c.numbers = read_array(lines, heading, "an atomic number");
  } else if (heading.name == "Current cartesian coordinates") {
    c.geometry_line = line;
    c.coordinates = read_array(lines, heading, "a coordinate");
  } else if (heading.name == "Real atomic weights") {
    c.weights = read_array(lines, heading, "an atomic weight");
  } else if (heading.name == "Dipole Moment") {
    c.dipole = read_array(lines, heading, "a dipole component");
  } else if (heading.name == "Cartesian Force Constants") {
    c.force_constants_line = line;
    c.force_constants = read_array(lines, heading, "a force constant");
  } else if (heading.name == "Total Energy") {
    c.energy = number_field(lines, heading.value, "the total energy");
  }
}

// Fails at `line` unless the array has `expected` values (for the atoms
// of 'Atomic numbers').
void check_size(const QcLines& lines, std::int64_t line, const std::vector<double>& values,
                std::size_t expected, std::string_view what) {
  if (values.size() != expected) {
    fail(lines.name(), line,
         std::string(what) + " has " + std::to_string(values.size()) + " values, not " +
             std::to_string(expected));
  }
}

QcFrame checkpoint_frame(const QcLines& lines, Checkpoint& c) {
  if (c.coordinates.empty()) {
    lines.fail("no geometry: the checkpoint has no 'Current cartesian coordinates'");
  }
  const std::size_t natoms = c.numbers.size();
  check_size(lines, c.geometry_line, c.coordinates, 3 * natoms, "the geometry");
  QcFrame frame;
  frame.line = c.geometry_line;
  for (const double z : c.numbers) {
    if (!(z >= 1 && z <= 118) || z != static_cast<int>(z)) {
      lines.fail("an atomic number must be an integer from 1 to 118");
    }
    frame.elements.push_back(static_cast<std::uint8_t>(z));
  }
  for (const double x : c.coordinates) {
    frame.positions.push_back(x * angstrom_per_bohr);
  }
  if (!c.weights.empty()) {
    check_size(lines, c.geometry_line, c.weights, natoms, "'Real atomic weights'");
    frame.file_masses = std::move(c.weights);
  }
  if (!c.dipole.empty()) {
    check_size(lines, c.geometry_line, c.dipole, 3, "'Dipole Moment'");
    frame.dipole = {c.dipole[0] * debye_per_e_bohr, c.dipole[1] * debye_per_e_bohr,
                    c.dipole[2] * debye_per_e_bohr};
  }
  frame.energy = c.energy;
  if (!c.force_constants.empty()) {
    check_size(lines, c.force_constants_line, c.force_constants, triangle_size(3 * natoms),
               "'Cartesian Force Constants'");
    frame.hessian = expand_lower_triangle(c.force_constants, 3 * natoms);
  }
  fill_element_masses(frame);
  return frame;
}

}  // namespace

void read_fchk(QcLines& lines, const QcSink& each) {
  Checkpoint checkpoint;
  // The title and the job's line come before the first heading.
  for (int skip = 0; skip < 2 && lines.next(); ++skip) {
  }
  while (lines.next()) {
    if (heading_line(lines.line())) {
      take_heading(lines, parse_heading(lines.line()), checkpoint);
    }
  }
  each(checkpoint_frame(lines, checkpoint));
}

}  // namespace rotor::detail
