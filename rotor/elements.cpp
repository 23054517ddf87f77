#include <array>

#include "rotor/rotor.h"

namespace rotor {
namespace {

struct Isotope {
  char symbol;
  double mass;  // u
};

// Masses of single isotopes, not standard atomic weights, in u. Values as the
// program has always used them (close to AME/NIST atomic masses; N is kept
// at six decimals). 'D' is deuterium.
constexpr std::array<Isotope, 7> isotopes{{
    {'C', 12.0},            // carbon-12, exact by definition of u
    {'D', 2.0141017778},    // hydrogen-2
    {'F', 18.99840322},     // fluorine-19
    {'H', 1.00782503207},   // hydrogen-1
    {'N', 14.003074},       // nitrogen-14
    {'O', 15.99491461956},  // oxygen-16
    {'S', 31.972070999},    // sulfur-32
}};

}  // namespace

double atom_mass(char symbol) {
  for (const Isotope& isotope : isotopes) {
    if (isotope.symbol == symbol) {
      return isotope.mass;
    }
  }
  return -1.0;
}

}  // namespace rotor
