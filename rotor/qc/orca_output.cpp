// An ORCA output: each CARTESIAN COORDINATES (ANGSTROEM) block, the masses
// of the (A.U.) block after it, the final energy and the dipole printed
// after them.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "rotor/qc/qc_atoms.h"
#include "rotor/qc/qc_readers.h"
#include "rotor/units.h"

namespace rotor::detail {
namespace {

void next_in_block(QcLines& lines, std::string_view what) {
  if (!lines.next()) {
    lines.fail(std::string("the file ends inside the ") + std::string(what));
  }
}

// From the heading: dashes, then a line an atom, "C  x y z", up to a blank
// line.
void read_angstrom_block(QcLines& lines, QcFrame& frame) {
  frame.line = lines.number();
  next_in_block(lines, "coordinates");
  for (;;) {
    next_in_block(lines, "coordinates");
    if (blank(lines.line())) {
      break;
    }
    Fields fields(lines.line());
    std::string_view symbol;
    fields.next(symbol);
    frame.elements.push_back(element_of_symbol(lines, symbol));
    for (int j = 0; j < 3; ++j) {
      frame.positions.push_back(next_number(lines, fields, "coordinate"));
    }
    if (fields.count() != 0) {
      lines.fail("an atom line is a symbol and three coordinates", lines.line());
    }
  }
  if (frame.elements.empty()) {
    lines.fail("the coordinates block has no atoms");
  }
}

// From the heading: dashes, the column titles (NO LB ZA FRAG MASS X Y Z),
// then a line an atom up to a blank line; the masses are what it adds.
void read_atomic_units_block(QcLines& lines, QcFrame& frame) {
  next_in_block(lines, "coordinates");
  next_in_block(lines, "coordinates");
  std::vector<double> masses;
  for (;;) {
    next_in_block(lines, "coordinates");
    if (blank(lines.line())) {
      break;
    }
    Fields fields(lines.line());
    if (fields.count() != 8) {
      lines.fail("an atom line is NO LB ZA FRAG MASS X Y Z", lines.line());
    }
    std::string_view skipped;
    for (int k = 0; k < 4; ++k) {
      fields.next(skipped);
    }
    masses.push_back(next_number(lines, fields, "mass"));
  }
  if (masses.size() != frame.elements.size()) {
    lines.fail("the (A.U.) block has " + std::to_string(masses.size()) +
               " atoms, the (ANGSTROEM) block " + std::to_string(frame.elements.size()));
  }
  frame.file_masses = std::move(masses);
}

// "Total Dipole Moment    :     -0.000000000      -0.000000000      -0.000000000"
std::array<double, 3> read_dipole(const QcLines& lines) {
  const std::string_view line = lines.line();
  Fields fields(line.substr(line.find(':') + 1));
  std::array<double, 3> dipole{};
  for (double& d : dipole) {
    d = next_number(lines, fields, "dipole component") * debye_per_e_bohr;
  }
  return dipole;
}

// "FINAL SINGLE POINT ENERGY      -382.055107107616"
double final_energy(const QcLines& lines) {
  Fields fields(lines.line());
  std::string_view word;
  for (int k = 0; k < 4; ++k) {
    fields.next(word);
  }
  return next_number(lines, fields, "final energy");
}

}  // namespace

void read_orca_output(QcLines& lines, bool all_frames, const QcSink& each) {
  std::optional<QcFrame> frame;
  std::int32_t natoms = 0;
  while (lines.next()) {
    const std::string_view line = trimmed(lines.line());
    if (line == "CARTESIAN COORDINATES (ANGSTROEM)") {
      if (frame && all_frames) {
        each(*frame);
      }
      frame.emplace();
      read_angstrom_block(lines, *frame);
      check_atom_count(lines, frame->line, static_cast<std::int32_t>(frame->elements.size()),
                       natoms);
      fill_element_masses(*frame);
    } else if (!frame) {
      continue;
    } else if (line == "CARTESIAN COORDINATES (A.U.)") {
      read_atomic_units_block(lines, *frame);
    } else if (line.starts_with("FINAL SINGLE POINT ENERGY")) {
      frame->energy = final_energy(lines);
    } else if (line.starts_with("Total Dipole Moment")) {
      frame->dipole = read_dipole(lines);
    }
  }
  if (!frame) {
    lines.fail("no geometry: the output has no CARTESIAN COORDINATES (ANGSTROEM) block");
  }
  each(*frame);
}

}  // namespace rotor::detail
