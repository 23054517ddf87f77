// A Gaussian log: the orientation blocks of each step, the SCF energy and
// the dipole printed after them, the Hessian of the archive entry or of
// the force-constant block.
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rotor/io/fail.h"
#include "rotor/qc/gaussian_archive.h"
#include "rotor/qc/hessian.h"
#include "rotor/qc/kabsch.h"
#include "rotor/qc/qc_atoms.h"
#include "rotor/qc/qc_readers.h"

namespace rotor::detail {
namespace {

// How far, in angstrom (root-mean-square), the standard orientation fitted
// onto the input one may stay from it: both print one geometry to 1e-6 A,
// so anything near this is two different geometries.
constexpr double orientation_fit_tolerance = 1e-3;

// The values a row of the force-constant block holds at most.
constexpr std::size_t force_constant_columns = 5;

struct Orientation {
  std::vector<std::uint8_t> elements;
  std::vector<double> xyz;
  std::int64_t line = 0;
};

// What one step of a job prints: its geometry in one or both orientations,
// then what was computed at it.
struct Step {
  std::optional<Orientation> input;
  std::optional<Orientation> standard;
  std::optional<double> scf_energy;
  std::optional<double> archive_energy;
  std::optional<std::array<double, 3>> dipole;  // debye, as printed
  std::vector<double> hessian;                  // input orientation
  bool empty() const { return !input && !standard; }
  std::size_t natoms() const { return (standard ? *standard : *input).elements.size(); }
};

enum class Heading { none, input, standard };

Heading orientation_heading(std::string_view line) {
  const std::string_view text = trimmed(line);
  if (text == "Standard orientation:") {
    return Heading::standard;
  }
  return text == "Input orientation:" || text == "Z-Matrix orientation:" ? Heading::input
                                                                         : Heading::none;
}

bool dashes(std::string_view line) {
  const std::string_view text = trimmed(line);
  return text.size() >= 10 && text.find_first_not_of('-') == std::string_view::npos;
}

void next_in_block(QcLines& lines, std::string_view what) {
  if (!lines.next()) {
    lines.fail(std::string("the file ends inside the ") + std::string(what));
  }
}

// The block from its heading: dashes, the column titles, dashes, a row an
// atom (center, atomic number, [atomic type,] x, y, z), dashes.
Orientation read_orientation(QcLines& lines) {
  Orientation block;
  block.line = lines.number();
  for (int rule = 0; rule < 2;) {
    next_in_block(lines, "orientation block");
    rule += dashes(lines.line()) ? 1 : 0;
  }
  for (;;) {
    next_in_block(lines, "orientation block");
    if (dashes(lines.line())) {
      break;
    }
    Fields fields(lines.line());
    const std::size_t count = fields.count();
    std::string_view center;
    std::string_view number;
    if (count != 5 && count != 6) {
      lines.fail("an orientation row is the center, the atomic number and three coordinates",
                 lines.line());
    }
    fields.next(center);
    fields.next(number);
    block.elements.push_back(element_of_number(lines, number));
    if (count == 6) {
      fields.next(center);  // the atomic type
    }
    for (int j = 0; j < 3; ++j) {
      block.xyz.push_back(next_number(lines, fields, "coordinate"));
    }
  }
  if (block.elements.empty()) {
    lines.fail("an orientation block has no atoms");
  }
  return block;
}

// " SCF Done:  E(RB3LYP) =  -382.308266602     A.U. after    1 cycles"
double scf_energy(const QcLines& lines) {
  const std::string_view line = lines.line();
  const std::size_t equals = line.find('=');
  Fields fields(equals == std::string_view::npos ? std::string_view{} : line.substr(equals + 1));
  return next_number(lines, fields, "SCF energy");
}

// The line after the heading: "X=  0.0000  Y=  0.0000  Z= -0.0000  Tot=  0.0000".
std::array<double, 3> read_dipole(QcLines& lines) {
  next_in_block(lines, "dipole moment");
  const std::string_view line = lines.line();
  std::array<double, 3> dipole{};
  const char* keys[] = {"X=", "Y=", "Z="};
  for (std::size_t j = 0; j < 3; ++j) {
    const std::size_t at = line.find(keys[j]);
    if (at == std::string_view::npos) {
      lines.fail("the dipole moment needs X=, Y= and Z=", line);
    }
    Fields fields(line.substr(at + 2));
    dipole[j] = next_number(lines, fields, "dipole component");
  }
  return dipole;
}

// A heading of column numbers, from `first`, as the block numbers them
// (from 1).
void column_heading(const QcLines& lines, std::size_t first, std::size_t columns) {
  Fields fields(lines.line());
  std::string_view field;
  for (std::size_t c = 0; c < columns; ++c) {
    std::int64_t number = 0;
    if (!fields.next(field) || !parse_integer(field, number) ||
        number != static_cast<std::int64_t>(first + c + 1)) {
      lines.fail("expected the column numbers of the force constants", lines.line());
    }
  }
}

// The lower triangle of n x n, in blocks of five columns: a heading of
// column numbers, then each row from the block's first column down, its
// number and its values (D exponents). The values are held as they come,
// so a block cut short allocates nothing for the atoms it does not hold.
std::vector<double> read_force_constants(QcLines& lines, std::size_t n) {
  std::vector<double> arrived;
  for (std::size_t first = 0; first < n; first += force_constant_columns) {
    const std::size_t columns = std::min(force_constant_columns, n - first);
    next_in_block(lines, "force constants");
    column_heading(lines, first, columns);
    for (std::size_t row = first; row < n; ++row) {
      next_in_block(lines, "force constants");
      Fields fields(lines.line());
      std::string_view field;
      std::int64_t number = 0;
      if (!fields.next(field) || !parse_integer(field, number) ||
          number != static_cast<std::int64_t>(row + 1)) {
        lines.fail("expected row " + std::to_string(row + 1) + " of the force constants",
                   lines.line());
      }
      for (std::size_t col = first; col <= row && col < first + columns; ++col) {
        arrived.push_back(next_number(lines, fields, "force constant"));
      }
    }
  }
  std::vector<double> full(n * n);
  std::size_t k = 0;
  for (std::size_t first = 0; first < n; first += force_constant_columns) {
    for (std::size_t row = first; row < n; ++row) {
      for (std::size_t col = first; col <= row && col < first + force_constant_columns; ++col) {
        full[row * n + col] = arrived[k];
        full[col * n + row] = arrived[k];
        ++k;
      }
    }
  }
  return full;
}

// The archive entry from its first line on; its energy and Hessian go to
// the step.
void read_archive(QcLines& lines, Step& step) {
  GaussianArchive archive;
  while (!archive.feed(lines)) {
    next_in_block(lines, "archive entry");
  }
  if (archive.energy) {
    step.archive_energy = archive.energy;
  }
  if (!archive.hessian.empty()) {
    const std::size_t n = 3 * step.natoms();
    if (archive.hessian.size() != triangle_size(n)) {
      fail(lines.name(), archive.hessian_line,
           "the archive's hessian has " + std::to_string(archive.hessian.size()) +
               " values, its lower triangle for " + std::to_string(step.natoms()) + " atoms " +
               std::to_string(triangle_size(n)));
    }
    step.hessian = expand_lower_triangle(archive.hessian, n);
  }
}

// The frame of a step. A Hessian is in the input orientation, so a step
// with one gives that geometry, and its dipole turned from the standard
// orientation into it.
QcFrame step_frame(Step& step, std::string_view name) {
  const bool paired = !step.hessian.empty() && step.input;
  Orientation& geometry = paired || !step.standard ? *step.input : *step.standard;
  QcFrame frame;
  frame.elements = std::move(geometry.elements);
  frame.positions = std::move(geometry.xyz);
  frame.line = geometry.line;
  frame.energy = step.scf_energy ? step.scf_energy : step.archive_energy;
  frame.dipole = step.dipole;
  if (paired) {
    frame.hessian = std::move(step.hessian);
    if (step.standard && frame.dipole) {
      double rms = 0.0;
      const Rotation r =
          best_rotation(step.standard->xyz, frame.positions, frame.elements.size(), rms);
      if (!(rms <= orientation_fit_tolerance)) {
        fail(name, step.standard->line,
             "the standard orientation is not the geometry of the input orientation at line " +
                 std::to_string(frame.line));
      }
      frame.dipole = rotated(r, *frame.dipole);
    }
  }
  fill_element_masses(frame);
  return frame;
}

// Takes the line if it is one the log is read for: the steps' blocks and
// what comes with them.
void take_line(QcLines& lines, Step& step, const std::function<void()>& next_step,
               std::int32_t& natoms) {
  const std::string_view line = lines.line();
  if (const Heading heading = orientation_heading(line); heading != Heading::none) {
    const bool standard = heading == Heading::standard;
    if (standard ? step.standard.has_value() : !step.empty()) {
      next_step();
    }
    Orientation block = read_orientation(lines);
    check_atom_count(lines, block.line, static_cast<std::int32_t>(block.elements.size()), natoms);
    (standard ? step.standard : step.input) = std::move(block);
  } else if (line.starts_with(" SCF Done:")) {
    step.scf_energy = scf_energy(lines);
  } else if (trimmed(line) == "Dipole moment (field-independent basis, Debye):") {
    step.dipole = read_dipole(lines);
  } else if (trimmed(line).starts_with("Force constants in Cartesian coordinates:")) {
    if (step.empty()) {
      lines.fail("force constants before any geometry");
    }
    step.hessian = read_force_constants(lines, 3 * step.natoms());
  } else if (GaussianArchive::starts(line)) {
    if (step.empty()) {
      lines.fail("an archive entry before any geometry", line);
    }
    read_archive(lines, step);
  }
}

}  // namespace

void read_gaussian_log(QcLines& lines, bool all_frames, const QcSink& each) {
  Step step;
  std::int32_t natoms = 0;
  const auto next_step = [&] {
    if (all_frames) {
      each(step_frame(step, lines.name()));
    }
    step = Step{};
  };
  while (lines.next()) {
    take_line(lines, step, next_step, natoms);
  }
  if (step.empty()) {
    lines.fail("no geometry: the log has no orientation block");
  }
  each(step_frame(step, lines.name()));
}

}  // namespace rotor::detail
