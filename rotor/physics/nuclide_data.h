// The element and nuclide tables, generated from NUBASE2020 by
// scripts/gen_nuclides.py into nuclide_data.cpp. Internal to the library.
#pragma once

#include <cstdint>

namespace rotor::detail {

// The heaviest element known, oganesson.
inline constexpr int max_z = 118;
// Symbol codes past the elements: D and T, the hydrogen isotopes with symbols
// of their own.
inline constexpr int code_deuterium = max_z + 1;
inline constexpr int code_tritium = max_z + 2;

struct NuclideRow {
  double mass;             // u
  double abundance;        // natural abundance in percent, 0 when not natural
  std::int8_t twice_spin;  // 2I of the ground state, -1 when NUBASE2020 lists none
};

// The ground states of element Z are nuclides[first] onwards, for the
// mass numbers first_a to first_a + count - 1 without gaps.
struct ElementRow {
  std::int32_t first;
  std::int32_t first_a;
  std::int32_t count;
  std::int32_t default_a;  // the most abundant natural isotope, or the longest-lived
};

extern const char* const element_symbols[max_z + 1];  // "" for Z = 0
extern const ElementRow elements[max_z + 1];
extern const NuclideRow nuclides[];
extern const std::uint8_t symbol_codes[26][27];  // 0: no such symbol
extern const double code_mass_table[max_z + 3];  // u, by symbol code; see code_masses

inline bool is_capital(char c) {
  return c >= 'A' && c <= 'Z';
}

inline bool is_small(char c) {
  return c >= 'a' && c <= 'z';
}

// The code of the element symbol that is the whole run of letters at p (one
// capital, then at most one small letter), or 0. Reads no further than `end`
// and stores where the letters stop.
inline int symbol_code(const char* p, const char* end, const char*& stop) {
  if (p == end || !is_capital(*p)) {
    stop = p;
    return 0;
  }
  int column = 0;
  const char* q = p + 1;
  if (q != end && is_small(*q)) {
    column = 1 + (*q - 'a');
    ++q;
  }
  stop = q;
  if (q != end && (is_capital(*q) || is_small(*q))) {
    return 0;  // three letters, or "CL"
  }
  return symbol_codes[*p - 'A'][column];
}

}  // namespace rotor::detail

namespace rotor::detail {

// The atomic number of a symbol code's element: D and T are hydrogen.
inline std::uint8_t code_element(int code) {
  return static_cast<std::uint8_t>(code > max_z ? 1 : code);
}

// The mass in u of each symbol code's nuclide (elements[z].default_a for an
// element, then D and T), -1.0 for code 0.
const double* code_masses();

}  // namespace rotor::detail
