// A frame's energy from its title line, as conformer searches and ASE write
// it. Internal to the library.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace rotor::detail {

// The energy in hartree that the title gives, or nullopt for a title that
// gives none:
// - the whole title one number, as CREST writes it (hartree);
// - the title starting with "energy:" and a number, as xtb writes it
//   (hartree);
// - an extended-XYZ energy= key, as ASE writes it (eV).
// An energy that is not a finite number is an Error at `line`.
std::optional<double> title_energy(std::string_view title, std::string_view name,
                                   std::int64_t line);

}  // namespace rotor::detail
