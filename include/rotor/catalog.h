// rotor: the lines of a JPL/CDMS catalog (".cat"): what each field holds,
// the tag of a molecule, GUP from 1000 on, and a line as its 80 columns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "rotor/spectral_line.h"

namespace rotor {

// The highest J the quantum-number fields of a catalog line hold (Z9).
inline constexpr std::int32_t catalog_j_max = 359;
// The highest GUP the field of a catalog line holds (Z99).
inline constexpr std::int64_t catalog_gup_max = 3599;
// What the other fields hold: FREQ in F13.4 (MHz), ELO in F10.4 (cm-1),
// LGINT in F8.4 (log10 nm^2 MHz).
inline constexpr double catalog_frequency_max = 99999999.9999;  // MHz
inline constexpr double catalog_elo_max = 99999.9999;           // cm-1
inline constexpr double catalog_lgint_max = 999.9999;
inline constexpr double catalog_lgint_min = -99.9999;

// The fields of a catalog line that a line can be too large for.
enum class CatalogField { j, frequency, elo, lgint };

// The first field, in the order of the enum, that cannot hold a line of
// upper level J `j_up`, of `frequency` MHz, lower level `elo` cm-1 and
// LGINT `lgint`; nullopt when every field holds it.
std::optional<CatalogField> narrow_field(std::int32_t j_up, double frequency, double elo,
                                         double lgint);

// The TAG field: 1000 times the molecule's mass number, in seven columns,
// so for a mass number of at most this.
inline constexpr std::int64_t catalog_mass_number_max = 9999;

// The sum of the atoms' mass numbers, masses in u; an atom whose mass names
// no nuclide (an extended-XYZ masses column) counts as its mass rounded.
std::int64_t mass_number(const double* masses, std::int32_t natoms);

// The tag of a molecule of mass number `a`, 1000 a. Throws Error ("a
// molecule of mass number N has no catalog tag, which holds at most 9999")
// past catalog_mass_number_max.
std::int32_t catalog_tag(std::int64_t a);

// GUP as its I3 field writes it, three characters: from 1000 on the
// hundreds are a capital letter, A00 = 1000 ... Z99 = 3599, as SPCAT and
// the catalogs write it. For 0 <= gup <= catalog_gup_max.
std::string catalog_gup(std::int64_t gup);

// One line of a catalog: 80 columns, F13.4 F8.4 F8.4 I2 F10.4 I3 I7 I4 6I2
// 6I2, with ERR 999.9999 (a prediction has no known uncertainty), DR 3 or 2
// for a linear rotor, QNFMT 303 (J Ka Kc) or 101 (J), quantum numbers from
// 100 on written A0 ... Z9, and GUP, divided by `divisor`, as catalog_gup
// writes it. Ends in a newline. Throws Error for a GUP the field cannot
// hold. A line of a conformer ensemble has its conformer's `rank` (1 to
// catalog_j_max, 1 the lowest in energy) as one quantum number more of
// each level, QNFMT 304 (or 102); 0 is a single molecule's line.
std::string catalog_line(const SpectralLine& line, std::int32_t tag, bool linear,
                         std::int64_t divisor = 1, std::int32_t rank = 0);

// The same line appended to `out`, for the text of many lines at once.
void append_catalog_line(std::string& out, const SpectralLine& line, std::int32_t tag, bool linear,
                         std::int64_t divisor = 1, std::int32_t rank = 0);

}  // namespace rotor
