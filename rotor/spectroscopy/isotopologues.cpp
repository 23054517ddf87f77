// The singly substituted isotopologues of a molecule.
#include <string>
#include <vector>

#include "rotor/elements.h"
#include "rotor/isotopologues.h"
#include "rotor/molecule.h"

namespace rotor {

std::vector<Isotopologue> isotopologues(const Frame& frame) {
  const double* masses = frame.masses.data();
  const std::int32_t natoms = frame.natoms;
  std::vector<Isotopologue> out(1);
  out[0].label = "parent";
  rotational_constants(frame, out[0].rotc);
  std::vector<double> changed(masses, masses + natoms);
  for (std::int32_t k = 0; k < natoms; ++k) {
    const auto atom = static_cast<std::size_t>(k);
    const std::optional<Nuclide> own = nuclide_of_mass(masses[k]);
    if (!own) {
      continue;
    }
    for (const Nuclide& isotope : natural_isotopes(own->z)) {
      if (isotope.a == own->a) {
        continue;
      }
      Isotopologue& s = out.emplace_back();
      s.label = std::to_string(isotope.a) + element_symbol(isotope.z) + "@" + std::to_string(k + 1);
      changed[atom] = isotope.mass;
      Frame substituted = frame;
      substituted.masses = changed;
      rotational_constants(substituted, s.rotc);
      changed[atom] = masses[k];
    }
  }
  return out;
}

}  // namespace rotor
