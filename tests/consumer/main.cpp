// Another project's program, built against an installed rotor: prints the
// rotational constants of the XYZ file named by its argument.
#include <cstdio>
#include <vector>

#include "rotor/rotor.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    return 2;
  }
  std::vector<char> symbols;
  std::vector<double> masses;
  std::vector<double> coords;
  try {
    rotor::read_xyz(argv[1], symbols, masses, coords, rotor::count_from_file, 3);
  } catch (const rotor::Error& e) {
    std::fprintf(stderr, "consumer: %s\n", e.what());
    return 1;
  }
  const auto natoms = static_cast<std::int32_t>(symbols.size());
  double com[3];
  double rotc[3];
  rotor::calc_com(coords.data(), masses.data(), com, natoms, 3);
  rotor::calc_rotc(masses.data(), coords.data(), com, rotc, natoms, 3);
  rotor::print_double_array(rotc, 3);
  std::puts("");
  return 0;
}
