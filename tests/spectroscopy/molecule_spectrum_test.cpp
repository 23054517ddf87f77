// A geometry a hair off its symmetry, as an optimisation without symmetry
// leaves it, gets the symmetric molecule's list: the group found within the
// tolerance is taken as exact.
#include "rotor/molecule_spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <tuple>
#include <utility>

#include "../physics/molecules.h"
#include "../physics/shaken.h"
#include "rotor/molecule.h"
#include "rotor/spectrum.h"
#include "rotor/symmetry.h"
#include "rotor/units.h"

namespace {

using namespace test_molecules;
using Key = std::tuple<int, int, int, int, int, int>;

std::map<Key, rotor::SpectralLine> spectrum_of(const Molecule& m) {
  rotor::SpectrumOptions options;
  options.jmax = 8;
  double mhz[3];
  rotor::rotational_constants(m.frame(), mhz);
  rotor::convert_rotc(mhz, mhz, rotor::Unit::mhz);
  // Ethylene has no dipole; the weights of its levels still come from its
  // symmetry, with one given.
  rotor::GeometrySettings settings;
  if (m.name == "C2H4") {
    settings.dipole = rotor::DipoleSource::given;
  }
  rotor::apply_geometry(m.frame(), settings, rotor::DipoleUse::lines, options, mhz);
  std::map<Key, rotor::SpectralLine> out;
  for (const rotor::SpectralLine& l : rotor::rigid_rotor_spectrum(mhz, options)) {
    // The pair of levels, in either order: a line between two close levels
    // of neighbouring J may have its upper and lower swapped.
    const std::tuple<int, int, int> x{l.upper.j, l.upper.ka, l.upper.kc};
    const std::tuple<int, int, int> y{l.lower.j, l.lower.ka, l.lower.kc};
    const auto [p, q] = std::minmax(x, y);
    out[std::tuple_cat(p, q)] = l;
  }
  return out;
}

// Displacements of up to 0.3 of the tolerance: the same lines, types and
// GUP as the symmetric geometry, and LGINT within 0.05 besides twice the
// change of log10 of the frequency. The part of the displacements that
// keeps the symmetry is a real change of geometry: the H of water moved by
// 0.003 angstrom move its constants by up to 0.6 %, and its high-Ka lines,
// small differences of large levels, by up to a factor 2 in frequency. A
// list that broke the symmetry would have lines the symmetric one has not,
// or other GUPs.
// Against the copy symmetrized beforehand, the list is the same to
// rounding (1e-6 MHz, 1e-9 in LGINT).
TEST(SymmetrizedSpectrum, AGeometryOffItsSymmetryGetsTheSymmetricList) {
  std::mt19937_64 rng(20261226);
  const double size = 0.3 * rotor::default_symmetry_tolerance;
  for (const Molecule& m :
       {water(), formaldehyde(), so2(), methyl("CH3F", "F"), ammonia(), ethylene(), ocs()}) {
    SCOPED_TRACE(m.name);
    const auto exact = spectrum_of(m);
    ASSERT_FALSE(exact.empty()) << m.name;
    for (int trial = 0; trial < 10; ++trial) {
      SCOPED_TRACE(trial);
      const Molecule copy = shaken(m, size, rng);
      const auto lines = spectrum_of(copy);
      // The weakest lines, far below the strongest, may cross the list's
      // cut, and one between two K doublets of neighbouring J may move by
      // a factor of 2 in frequency: within 6 decades of the strongest, each
      // list has every line of the other.
      for (const auto& [x, y] : {std::pair{&lines, &exact}, std::pair{&exact, &lines}}) {
        double strongest = -INFINITY;
        for (const auto& [key, line] : *x) {
          strongest = std::max(strongest, line.lgint);
        }
        for (const auto& [key, line] : *x) {
          const auto found = y->find(key);
          if (line.lgint < strongest - 6) {
            continue;
          }
          ASSERT_NE(found, y->end()) << m.name << ": a line only one of the lists has";
          EXPECT_EQ(line.axis, found->second.axis) << m.name;
          // The upper level's weight, (2J' + 1) of GUP apart.
          EXPECT_EQ(line.gup / (2 * line.upper.j + 1),
                    found->second.gup / (2 * found->second.upper.j + 1))
              << m.name;
          // Where h nu << kT the intensity goes as nu^2.
          const double moved = std::fabs(std::log10(line.frequency / found->second.frequency));
          EXPECT_NEAR(line.lgint, found->second.lgint, 0.05 + 2 * moved) << m.name;
        }
      }
      const auto again = spectrum_of(symmetrized(copy));
      ASSERT_EQ(again.size(), lines.size()) << m.name;
      for (const auto& [key, line] : again) {
        EXPECT_NEAR(line.frequency, lines.at(key).frequency, 1e-6) << m.name;
        EXPECT_NEAR(line.lgint, lines.at(key).lgint, 1e-9) << m.name;
      }
    }
  }
}

}  // namespace
