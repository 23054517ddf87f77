// The singly substituted isotopologues of a molecule.
#include "rotor/isotopologues.h"

#include <string>
#include <vector>

#include "rotor/elements.h"
#include "rotor/molecule.h"

namespace rotor {

// Passes on the parent first, then one substituted species at a time, all in the same reused
// frame: a callback must take what it needs before it returns.
void for_each_isotopologue(const Frame& frame, const IsotopologueWork& each) {
  each("parent", frame);
  std::vector<double> changed(frame.masses.begin(), frame.masses.end());
  Frame substituted = frame;
  // Later substitutions are written to changed alone, so this relies on masses being a view of it.
  substituted.masses = changed;
  for (std::size_t atom = 0; atom < changed.size(); ++atom) {
    const double own_mass = frame.masses[atom];
    const std::optional<Nuclide> own = nuclide_of_mass(own_mass);
    if (!own) {
      continue;
    }
    for (const Nuclide& isotope : natural_isotopes(own->z)) {
      if (isotope.a == own->a) {
        continue;
      }
      changed[atom] = isotope.mass;
      // Atoms are labelled from 1: carbon-13 at index 0 gives 13C@1.
      each(std::to_string(isotope.a) + element_symbol(isotope.z) + "@" + std::to_string(atom + 1),
           substituted);
      // Put back so that the next species again differs from the parent in one atom only.
      changed[atom] = own_mass;
    }
  }
}

std::vector<Isotopologue> isotopologues(const Frame& frame) {
  std::vector<Isotopologue> out;
  for_each_isotopologue(frame, [&out](const std::string& label, const Frame& species) {
    Isotopologue& s = out.emplace_back();
    s.label = label;
    rotational_constants(species, s.rotc);
  });
  return out;
}

}  // namespace rotor
