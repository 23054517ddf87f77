// Catalog lines in the layout of the JPL and CDMS catalogs.
#include "rotor/catalog.h"

#include <cmath>
#include <optional>
#include <string>

#include "rotor/elements.h"
#include "rotor/error.h"
#include "rotor/io/fixed.h"

namespace rotor {
namespace {

// A quantum number in I2; from 100 on the tens are a capital letter, A0 =
// 100 to Z9 = 359, as the catalogs write them.
void append_quantum_number(std::string& out, std::int32_t n) {
  // Levels hold 0 to 359 only.
  const char tens = n < 10    ? ' '
                    : n < 100 ? static_cast<char>('0' + n / 10)
                              : static_cast<char>('A' + (n / 10 - 10));
  out += tens;
  out += static_cast<char>('0' + n % 10);
}

// GUP in I3; from 1000 on the hundreds are a capital letter, A00 = 1000 to
// Z99 = 3599.
std::size_t format_gup(std::int64_t gup, char* out) {
  if (gup < 1000) {
    return detail::format_int(gup, 3, out);
  }
  out[0] = static_cast<char>('A' + (gup / 100 - 10));
  out[1] = static_cast<char>('0' + gup / 10 % 10);
  out[2] = static_cast<char>('0' + gup % 10);
  return 3;
}

// J (Ka Kc), then the conformer's rank when the line is one of an
// ensemble's, then blanks to the six I2 fields.
void append_level(std::string& out, const RotorLevel& level, bool linear, std::int32_t rank) {
  append_quantum_number(out, level.j);
  int used = 1;
  if (!linear) {
    append_quantum_number(out, level.ka);
    append_quantum_number(out, level.kc);
    used = 3;
  }
  if (rank > 0) {
    append_quantum_number(out, rank);
    ++used;
  }
  out.append(static_cast<std::size_t>(2 * (6 - used)), ' ');
}

}  // namespace

std::optional<CatalogField> narrow_field(std::int32_t j_up, double frequency, double elo,
                                         double lgint) {
  if (j_up > catalog_j_max) {
    return CatalogField::j;
  }
  if (frequency > catalog_frequency_max) {
    return CatalogField::frequency;
  }
  if (elo > catalog_elo_max) {
    return CatalogField::elo;
  }
  if (lgint > catalog_lgint_max || lgint < catalog_lgint_min) {
    return CatalogField::lgint;
  }
  return std::nullopt;
}

std::int64_t mass_number(const double* masses, std::int32_t natoms) {
  std::int64_t sum = 0;
  for (std::int32_t k = 0; k < natoms; ++k) {
    const std::optional<Nuclide> nuclide = nuclide_of_mass(masses[k]);
    sum += nuclide ? nuclide->a : std::llround(masses[k]);
  }
  return sum;
}

std::int32_t catalog_tag(std::int64_t a) {
  if (a > catalog_mass_number_max) {
    throw Error("a molecule of mass number " + std::to_string(a) +
                " has no catalog tag, which holds at most " +
                std::to_string(catalog_mass_number_max));
  }
  return static_cast<std::int32_t>(1000 * a);
}

std::string catalog_gup(std::int64_t gup) {
  char text[24];
  return {text, format_gup(gup, text)};
}

void append_catalog_line(std::string& out, const SpectralLine& line, std::int32_t tag, bool linear,
                         std::int64_t divisor, std::int32_t rank) {
  const std::int64_t gup = line.gup / divisor;
  if (divisor < 1 || gup * divisor != line.gup || gup < 0 || gup > catalog_gup_max) {
    throw Error("a GUP of " + std::to_string(line.gup) + " over " + std::to_string(divisor) +
                " does not fit the catalog's field");
  }
  // A prediction from a geometry has no known uncertainty; 0 would read as
  // a frequency in cm-1 to the catalog readers.
  constexpr double unknown_error = 999.9999;
  // "%13.4f%8.4f%8.4f%2d%10.4f%3d%7d%4d", field by field: printf's
  // conversion of the doubles took most of the time of a long list.
  char head[4 * detail::fixed_capacity + 4 * 24];
  std::size_t n = detail::format_fixed(line.frequency, 13, 4, head);
  n += detail::format_fixed(unknown_error, 8, 4, head + n);
  n += detail::format_fixed(line.lgint, 8, 4, head + n);
  n += detail::format_int(linear ? 2 : 3, 2, head + n);
  n += detail::format_fixed(line.elo, 10, 4, head + n);
  n += format_gup(gup, head + n);
  n += detail::format_int(tag, 7, head + n);
  // QNFMT: 100 Q + NQN, Q 3 for J Ka Kc and 1 for J, one number more for
  // a conformer's rank.
  const int numbers = (linear ? 1 : 3) + (rank > 0 ? 1 : 0);
  n += detail::format_int((linear ? 100 : 300) + numbers, 4, head + n);
  out.append(head, n);
  append_level(out, line.upper, linear, rank);
  append_level(out, line.lower, linear, rank);
  out += " \n";  // column 80
}

std::string catalog_line(const SpectralLine& line, std::int32_t tag, bool linear,
                         std::int64_t divisor, std::int32_t rank) {
  std::string out;
  append_catalog_line(out, line, tag, linear, divisor, rank);
  return out;
}

}  // namespace rotor
