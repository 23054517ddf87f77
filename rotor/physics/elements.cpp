/*
 * Turns an atom's symbol text into a nuclide, and looks up the mass, spin and abundance of
 * nuclides in static tables. Lookups by atomic and mass number meet in find_row, whose nullptr the
 * public functions turn into a value of their own. Text goes through parse_symbol, which takes the
 * digits of a mass number off the front, has detail::symbol_code read the letters, and fills the
 * nuclide from of_code or, with a mass number, from find_row.
 */
#include <array>

#include "rotor/elements.h"
#include "rotor/io/decimal.h"
#include "rotor/physics/nuclide_data.h"

namespace rotor {
namespace {

struct Isotope {
  char symbol;
  double mass;  // u
};

// The original one-character table, kept for atom_mass. The nuclide table
// holds these same values for these nuclides.
constexpr std::array<Isotope, 7> isotopes{{
    {'C', 12.0},            // carbon-12, exact by definition of u
    {'D', 2.0141017778},    // hydrogen-2
    {'F', 18.99840322},     // fluorine-19
    {'H', 1.00782503207},   // hydrogen-1
    {'N', 14.003074},       // nitrogen-14
    {'O', 15.99491461956},  // oxygen-16
    {'S', 31.972070999},    // sulfur-32
}};

// An element's rows lie side by side, one for each mass number from first_a up, so the row is an
// offset and not a search. With first 10, first_a 12 and count 3, a = 13 gives row 11 and a = 15
// gives nullptr.
const detail::NuclideRow* find_row(std::int32_t z, std::int32_t a) {
  if (z < 1 || z > detail::max_z) {
    return nullptr;
  }
  const detail::ElementRow& e = detail::elements[z];
  if (a < e.first_a || a >= e.first_a + e.count) {
    return nullptr;
  }
  return &detail::nuclides[e.first + (a - e.first_a)];
}

// The nuclide of a symbol code: the element's default, D or T.
Nuclide of_code(int code) {
  // D and T have codes of their own that are not atomic numbers, so they are settled before code
  // indexes the elements. The rows are used unchecked: the table must hold hydrogen-2, hydrogen-3
  // and the default_a of each element.
  if (code == detail::code_deuterium) {
    return {1, 2, find_row(1, 2)->mass};
  }
  if (code == detail::code_tritium) {
    return {1, 3, find_row(1, 3)->mass};
  }
  const std::int32_t a = detail::elements[code].default_a;
  return {code, a, find_row(code, a)->mass};
}

}  // namespace

double atom_mass(char symbol) {
  for (const Isotope& isotope : isotopes) {
    if (isotope.symbol == symbol) {
      return isotope.mass;
    }
  }
  return -1.0;
}

// Writes nuclide only when it returns none; after a fault the caller's value is unchanged.
SymbolFault parse_symbol(std::string_view field, Nuclide& nuclide) {
  const char* p = field.data();
  const char* end = p + field.size();
  std::int32_t a = 0;
  const char* letters = p;
  while (letters != end && detail::is_digit(*letters)) {
    // Past three digits no nuclide exists; stop counting before overflow.
    a = a > 999 ? a : a * 10 + (*letters - '0');
    ++letters;
  }
  const char* stop = nullptr;
  const int code = detail::symbol_code(letters, end, stop);
  // A bare number such as 6. The two tests on digits come before the one on code, so that these
  // fields get their own message whatever symbol_code made of them.
  if (letters != p && letters == end) {
    return SymbolFault::atomic_number;
  }
  if (letters != p &&
      (letters == end || !(detail::is_capital(*letters) || detail::is_small(*letters)))) {
    return SymbolFault::no_element;
  }
  if (code == 0) {
    return SymbolFault::unknown_element;
  }
  if (letters == p) {
    nuclide = of_code(code);
    return SymbolFault::none;
  }
  // Codes past max_z are D and T, so 2D stops here and never reaches find_row.
  if (code > detail::max_z) {
    return SymbolFault::mass_number_on_isotope;
  }
  const detail::NuclideRow* row = find_row(code, a);
  if (row == nullptr) {
    return SymbolFault::unknown_nuclide;
  }
  nuclide = {code, a, row->mass};
  return SymbolFault::none;
}

const char* symbol_fault_text(SymbolFault fault) {
  switch (fault) {
    case SymbolFault::none:
      break;
    case SymbolFault::unknown_element:
      return "unknown element, a symbol is an element written as in the periodic table (C, Cl), "
             "D or T, with an optional mass number before it (13C) and label after it (C1)";
    case SymbolFault::unknown_nuclide:
      return "no such nuclide";
    case SymbolFault::no_element:
      return "mass number without an element";
    case SymbolFault::atomic_number:
      return "an element symbol, not an atomic number";
    case SymbolFault::mass_number_on_isotope:
      return "mass number before D or T, which name an isotope already";
  }
  return "";
}

double symbol_mass(std::string_view field) {
  Nuclide nuclide;
  return parse_symbol(field, nuclide) == SymbolFault::none ? nuclide.mass : -1.0;
}

const char* element_symbol(std::int32_t z) {
  return z >= 1 && z <= detail::max_z ? detail::element_symbols[z] : "";
}

double nuclide_mass(std::int32_t z, std::int32_t a) {
  const detail::NuclideRow* row = find_row(z, a);
  return row ? row->mass : -1.0;
}

// Spins are stored doubled to keep halves in an integer: 3 gives 1.5. A negative entry gives -1,
// as a missing nuclide does.
double nuclear_spin(std::int32_t z, std::int32_t a) {
  const detail::NuclideRow* row = find_row(z, a);
  return row && row->twice_spin >= 0 ? row->twice_spin / 2.0 : -1.0;
}

// A missing nuclide gives 0 here, not the -1 of the mass and the spin.
double natural_abundance(std::int32_t z, std::int32_t a) {
  const detail::NuclideRow* row = find_row(z, a);
  return row ? row->abundance : 0.0;
}

namespace detail {

const double* code_masses() {
  return code_mass_table;
}

}  // namespace detail
}  // namespace rotor
