// The atoms of a quantum-chemistry output: elements by atomic number or
// symbol, and the masses an XYZ frame gives them. Internal to the library.
#pragma once

#include <cstdint>
#include <string_view>

#include "rotor/qc/qc_lines.h"
#include "rotor/qc_output.h"

namespace rotor::detail {

// The element of an atomic-number field (as Gaussian prints them), 1 to
// 118, or a failure at the line quoting it.
std::uint8_t element_of_number(const QcLines& lines, std::string_view field);

// The element of a symbol field (as ORCA prints them: "C", "Cl"), or a
// failure at the line quoting it.
std::uint8_t element_of_symbol(const QcLines& lines, std::string_view field);

// Fills frame.masses from frame.elements: each element's mass as an XYZ
// frame gives its symbol.
void fill_element_masses(QcFrame& frame);

// Fails at `line` (the block's heading) unless a block of `natoms` atoms
// has as many as the blocks before it (`expected`, 0 when none came
// before); sets `expected`.
void check_atom_count(const QcLines& lines, std::int64_t line, std::int32_t natoms,
                      std::int32_t& expected);

}  // namespace rotor::detail
