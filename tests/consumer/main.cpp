// Another project's program, built against an installed rotor: prints the
// rotational constants of the XYZ file named by its argument.
#include <cstdio>
#include <string>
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
  // The same molecule through the reader of frames and the computations
  // that take one: the same bits.
  rotor::FrameReader reader{std::string(argv[1])};
  rotor::Frame frame;
  double again[3];
  if (!reader.next(frame, rotor::count_from_file, 3)) {
    return 1;
  }
  rotor::rotational_constants(frame, again);
  for (int g = 0; g < 3; ++g) {
    if (again[g] != rotc[g]) {
      std::fprintf(stderr, "consumer: the frame's constant %d differs\n", g);
      return 1;
    }
  }
  rotor::print_double_array(rotc, 3);
  std::puts("");
  return 0;
}
