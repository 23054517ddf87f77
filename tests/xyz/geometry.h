// One molecule parsed from XYZ text in memory, as the tests of its reading
// take it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "rotor/xyz.h"

namespace test_xyz {

struct Geometry {
  std::vector<char> symbols;
  std::vector<double> masses;
  std::vector<double> coords;
};

inline Geometry parse(std::string_view text, std::int32_t natoms = rotor::count_from_file) {
  Geometry g;
  rotor::parse_xyz(text, "mol.xyz", g.symbols, g.masses, g.coords, natoms, 3);
  return g;
}

}  // namespace test_xyz
