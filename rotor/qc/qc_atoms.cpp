/*
 * Turns the atom fields of an output into element numbers and checks that successive blocks agree
 * on their atom count. A bad field fails through QcLines, which never returns, so the code after
 * each check can rely on a valid value.
 */
#include "rotor/qc/qc_atoms.h"

#include <string>

#include "rotor/elements.h"
#include "rotor/io/fail.h"

namespace rotor::detail {
namespace {

// The heaviest element the nuclide table has.
constexpr std::int64_t max_element = 118;

}  // namespace

std::uint8_t element_of_number(const QcLines& lines, std::string_view field) {
  std::int64_t z = 0;
  // The range check also keeps the cast below lossless, since 118 fits in eight bits.
  if (!parse_integer(field, z) || z < 1 || z > max_element) {
    lines.fail("an atomic number must be an integer from 1 to 118", field);
  }
  return static_cast<std::uint8_t>(z);
}

std::uint8_t element_of_symbol(const QcLines& lines, std::string_view field) {
  Nuclide nuclide;
  const SymbolFault fault = parse_symbol(field, nuclide);
  if (fault != SymbolFault::none) {
    lines.fail(symbol_fault_text(fault), field);
  }
  return static_cast<std::uint8_t>(nuclide.z);
}

void fill_element_masses(QcFrame& frame) {
  frame.masses.resize(frame.elements.size());
  for (std::size_t k = 0; k < frame.elements.size(); ++k) {
    frame.masses[k] = symbol_mass(element_symbol(frame.elements[k]));
  }
}

void check_atom_count(const QcLines& lines, std::int64_t line, std::int32_t natoms,
                      std::int32_t& expected) {
  // The caller keeps `expected` between blocks: starting from 0, a block of 12 sets it to 12, and
  // a later block of 11 fails.
  if (expected != 0 && natoms != expected) {
    fail(lines.name(), line,
         "the block has " + std::to_string(natoms) + " atoms, the one before it " +
             std::to_string(expected));
  }
  expected = natoms;
}

}  // namespace rotor::detail
