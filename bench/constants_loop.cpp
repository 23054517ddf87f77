// What the library itself spends on one small molecule, for the Python
// module's overhead in bench/run.sh: the first COUNT frames of an XYZ file
// are read into memory, then each gets the work of rotconst.constants()
// (symbol masses, checks, constants, unit), timed over the whole set at its
// best of five, and the mean microseconds per molecule printed.
// Usage: constants_loop FILE COUNT
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "rotor/rotor.h"

namespace {

struct Molecule {
  std::vector<std::string> fields;
  std::vector<double> coords;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: constants_loop FILE COUNT\n", stderr);
    return 2;
  }
  const long count = std::strtol(argv[2], nullptr, 10);
  rotor::FrameReader reader{std::string(argv[1])};
  std::vector<Molecule> molecules;
  reader.keep_fields();
  rotor::Frame frame;
  while (static_cast<long>(molecules.size()) < count &&
         reader.next(frame, rotor::count_from_file, 3)) {
    molecules.push_back({{frame.fields.begin(), frame.fields.end()},
                         {frame.positions.begin(), frame.positions.end()}});
  }
  double best = 1e300;
  double sink = 0.0;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (const Molecule& m : molecules) {
      const auto n = static_cast<std::int32_t>(m.fields.size());
      std::vector<std::string_view> views(m.fields.begin(), m.fields.end());
      std::vector<double> mass(m.fields.size());
      rotor::symbol_masses(views.data(), n, mass.data());
      rotor::check_atoms(rotor::atoms_frame(mass.data(), m.coords.data(), n));
      double rotc[3];
      rotor::rotational_constants(rotor::atoms_frame(mass.data(), m.coords.data(), n), rotc);
      rotor::convert_rotc(rotc, rotc, rotor::Unit::ghz);
      sink += rotc[2];
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  std::printf("%.3f\n", best / static_cast<double>(molecules.size()) * 1e6);
  return sink == 0.0 ? 1 : 0;
}
