/*
 * Derives singly substituted isotopologues from a geometry and classifies rotors by their three
 * constants. Each atom's mass is looked up to find its nuclide, the element's other natural
 * isotopes take its place in turn, and the constants are recomputed over unchanged coordinates.
 * classify_rotor compares neighbouring constants within a relative tolerance, and ray_kappa starts
 * from its verdict, so the two agree on what counts as symmetric.
 */
#include <algorithm>
#include <cmath>

#include "rotor/molecule.h"
#include "rotor/nuclide_data.h"
#include "rotor/rotor.h"

namespace rotor {
namespace {

bool equal_constants(double x, double y) {
  // Relative to the larger value: 10000 and 10000.005 differ by 0.005, under the allowed 0.01 or
  // so, and count as equal.
  return std::fabs(x - y) <= equal_constants_tolerance * std::max(std::fabs(x), std::fabs(y));
}

}  // namespace

std::vector<Isotopologue> isotopologues(const double* masses, const double* coords,
                                        std::int32_t natoms) {
  std::vector<Isotopologue> out(1);
  out[0].label = "parent";
  rotational_constants(masses, coords, natoms, out[0].rotc);
  std::vector<double> changed(masses, masses + natoms);
  for (std::int32_t k = 0; k < natoms; ++k) {
    const auto atom = static_cast<std::size_t>(k);
    const std::optional<Nuclide> own = nuclide_of_mass(masses[k]);
    // A mass that is not exactly a table value gets no substitutions, but still enters the
    // constants of every other entry.
    if (!own) {
      continue;
    }
    for (const Nuclide& isotope : natural_isotopes(own->z)) {
      if (isotope.a == own->a) {
        continue;
      }
      Isotopologue& s = out.emplace_back();
      // Atoms are numbered from 1, so carbon-13 in the first atom is "13C@1"; equivalent atoms
      // each get their own entry.
      s.label = std::to_string(isotope.a) + element_symbol(isotope.z) + "@" + std::to_string(k + 1);
      changed[atom] = isotope.mass;
      rotational_constants(changed.data(), coords, natoms, s.rotc);
      // Restored so that the next entry again differs from the parent in one atom only.
      changed[atom] = masses[k];
    }
  }
  return out;
}

void check_constants(const double* rotc) {
  const double a = rotc[0];
  const double b = rotc[1];
  const double c = rotc[2];
  // NaN fails every comparison, and so the check; inf stands for a zero
  // moment, as of a linear molecule or a single atom.
  if (!(a >= b && b >= c && c > 0.0)) {
    throw Error("rotational constants must be A >= B >= C > 0");
  }
}

std::optional<Nuclide> nuclide_of_mass(double mass) {
  for (std::int32_t z = 1; z <= detail::max_z; ++z) {
    const detail::ElementRow& e = detail::elements[z];
    for (std::int32_t k = 0; k < e.count; ++k) {
      // Compared exactly, so a mass rounded differently from the table's finds nothing.
      if (detail::nuclides[e.first + k].mass == mass) {
        return Nuclide{z, e.first_a + k, mass};
      }
    }
  }
  return std::nullopt;
}

std::vector<Nuclide> natural_isotopes(std::int32_t z) {
  std::vector<Nuclide> isotopes;
  if (z < 1 || z > detail::max_z) {
    return isotopes;
  }
  const detail::ElementRow& e = detail::elements[z];
  for (std::int32_t k = 0; k < e.count; ++k) {
    const detail::NuclideRow& row = detail::nuclides[e.first + k];
    // Skipped rows still advance k, which keeps first_a + k the right mass number.
    if (row.abundance > 0.0) {
      isotopes.push_back({z, e.first_a + k, row.mass});
    }
  }
  return isotopes;
}

RotorType classify_rotor(const double* rotc) {
  const double a = rotc[0];
  const double b = rotc[1];
  const double c = rotc[2];
  // Must come before the comparisons: with A infinite and B finite, equal_constants tests inf <=
  // inf and holds, so a linear molecule with B = C would pass for a spherical top.
  if (std::isinf(a)) {
    return RotorType::linear;
  }
  const bool ab = equal_constants(a, b);
  const bool bc = equal_constants(b, c);
  if (ab && bc) {
    return RotorType::spherical_top;
  }
  if (bc) {
    return RotorType::prolate_symmetric_top;
  }
  if (ab) {
    return RotorType::oblate_symmetric_top;
  }
  return RotorType::asymmetric_top;
}

const char* rotor_type_name(RotorType type) {
  switch (type) {
    case RotorType::linear:
      break;
    case RotorType::spherical_top:
      return "spherical top";
    case RotorType::prolate_symmetric_top:
      return "prolate symmetric top";
    case RotorType::oblate_symmetric_top:
      return "oblate symmetric top";
    case RotorType::asymmetric_top:
      return "asymmetric top";
  }
  return "linear";
}

double ray_kappa(const double* rotc) {
  switch (classify_rotor(rotc)) {
    case RotorType::prolate_symmetric_top:
      return -1.0;
    case RotorType::oblate_symmetric_top:
      return 1.0;
    case RotorType::asymmetric_top:
      // Given A >= B >= C, A - C is above zero here because neither pair is equal; constants 3,
      // 2.5 and 1 give (5 - 3 - 1) / 2 = 0.5.
      return (2 * rotc[1] - rotc[0] - rotc[2]) / (rotc[0] - rotc[2]);
    case RotorType::linear:
    case RotorType::spherical_top:
      break;
  }
  return std::nan("");
}

}  // namespace rotor
