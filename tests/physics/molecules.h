// Small molecules in symmetric geometries, for the tests of symmetry and
// spin weights: bond lengths and angles near their equilibrium values,
// placed with their symmetry exact.
#pragma once

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "rotor/elements.h"
#include "rotor/frame.h"

namespace test_molecules {

// Masses and coordinates are parallel arrays, with atom k at coords[3k] to coords[3k + 2]. The
// frame refers to these vectors, so it must not outlive the molecule or be used after an add,
// which may reallocate them.
struct Molecule {
  std::string name;
  std::vector<double> masses;
  std::vector<double> coords;  // angstrom, three per atom
  std::int32_t natoms() const { return static_cast<std::int32_t>(masses.size()); }
  rotor::Frame frame() const { return rotor::atoms_frame(masses.data(), coords.data(), natoms()); }
};

// Appends to both vectors, which keeps coords three times as long as masses. The symbol may carry
// a mass number, such as 35Cl.
inline void add(Molecule& m, const char* symbol, double x, double y, double z) {
  m.masses.push_back(rotor::symbol_mass(symbol));
  m.coords.insert(m.coords.end(), {x, y, z});
}

inline Molecule bent(const char* name, const char* centre, const char* end1, const char* end2,
                     double r, double half_angle_degrees) {
  Molecule m{name, {}, {}};
  const double t = half_angle_degrees * std::numbers::pi / 180;
  add(m, centre, 0, 0, 0);
  add(m, end1, 0, r * std::sin(t), r * std::cos(t));
  add(m, end2, 0, -r * std::sin(t), r * std::cos(t));
  return m;
}

inline Molecule water() {
  return bent("H2O", "O", "H", "H", 0.9572, 52.25);
}
inline Molecule heavy_water() {
  return bent("D2O", "O", "D", "D", 0.9572, 52.25);
}
// The geometry is that of water; the unequal end masses alone remove the twofold rotation.
inline Molecule hdo() {
  return bent("HDO", "O", "H", "D", 0.9572, 52.25);
}
inline Molecule so2() {
  return bent("SO2", "S", "O", "O", 1.4308, 59.7);
}

inline Molecule formaldehyde() {
  Molecule m{"H2CO", {}, {}};
  add(m, "C", 0, 0, 0);
  add(m, "O", 0, 0, 1.205);
  add(m, "H", 0, 0.943, -0.587);
  add(m, "H", 0, -0.943, -0.587);
  return m;
}

// The atoms keep the order of the list, and the origin need not be the centre of mass.
inline Molecule linear(const char* name, std::vector<std::pair<const char*, double>> atoms) {
  Molecule m{name, {}, {}};
  for (const auto& [s, z] : atoms) {
    add(m, s, 0, 0, z);
  }
  return m;
}

// Carbon comes first because tests address it as atom 0, between oxygens 1 and 2.
inline Molecule co2() {
  return linear("CO2", {{"C", 0}, {"O", 1.16}, {"O", -1.16}});
}
inline Molecule acetylene() {
  return linear("HCCH", {{"C", 0.601}, {"C", -0.601}, {"H", 1.663}, {"H", -1.663}});
}
inline Molecule ocs() {
  return linear("OCS", {{"O", -1.16}, {"C", 0}, {"S", 1.56}});
}

inline Molecule ethylene() {
  Molecule m{"C2H4", {}, {}};
  add(m, "C", 0, 0, 0.6695);
  add(m, "C", 0, 0, -0.6695);
  // The four sign pairs of y and z place the hydrogens at the corners of a rectangle around the
  // C-C axis.
  for (const double y : {0.9289, -0.9289}) {
    for (const double z : {1.2321, -1.2321}) {
      add(m, "H", 0, y, z);
    }
  }
  return m;
}

// A methyl top: C on the axis, n H around it, and `end` along the axis.
inline Molecule methyl(const char* name, const char* end) {
  Molecule m{name, {}, {}};
  add(m, "C", 0, 0, 0);
  add(m, end, 0, 0, 1.383);
  for (int k = 0; k < 3; ++k) {
    // Steps of 120 degrees about z: k = 0 is at (1.028, 0) and k = 1 at about (-0.514, 0.890).
    const double a = 2 * std::numbers::pi * k / 3;
    add(m, "H", 1.028 * std::cos(a), 1.028 * std::sin(a), -0.363);
  }
  return m;
}

// NH3: N on the axis, the H 1.012 angstrom from it at 106.7 degrees.
inline Molecule ammonia() {
  Molecule m{"NH3", {}, {}};
  add(m, "N", 0, 0, 0.0);
  for (int k = 0; k < 3; ++k) {
    const double a = 2 * std::numbers::pi * k / 3;
    add(m, "H", 0.9391 * std::cos(a), 0.9391 * std::sin(a), -0.3773);
  }
  return m;
}

inline Molecule methane() {
  Molecule m{"CH4", {}, {}};
  add(m, "C", 0, 0, 0);
  // The hydrogens take alternate corners of a cube, those whose signs multiply to plus, which
  // makes a regular tetrahedron with bonds of 0.629 * sqrt(3), about 1.089.
  const double s = 0.629;
  add(m, "H", s, s, s);
  add(m, "H", s, -s, -s);
  add(m, "H", -s, s, -s);
  add(m, "H", -s, -s, s);
  return m;
}

inline Molecule benzene() {
  Molecule m{"C6H6", {}, {}};
  for (int k = 0; k < 6; ++k) {
    // The extra 0.3 rad turns the ring so that no atom lies on the x or y axis.
    const double a = std::numbers::pi / 3 * k + 0.3;
    add(m, "C", 1.397 * std::cos(a), 1.397 * std::sin(a), 0);
    add(m, "H", 2.481 * std::cos(a), 2.481 * std::sin(a), 0);
  }
  return m;
}

inline Molecule sf6() {
  Molecule m{"SF6", {}, {}};
  add(m, "S", 0, 0, 0);
  for (int g = 0; g < 3; ++g) {
    for (const double s : {1.56, -1.56}) {
      double x[3] = {0, 0, 0};
      // Only coordinate g is set, so each fluorine sits on one axis, 1.56 from the sulfur.
      x[g] = s;
      add(m, "F", x[0], x[1], x[2]);
    }
  }
  return m;
}

}  // namespace test_molecules
