#include "app/kraitchman.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "rotor/substitution.h"

namespace app {
namespace {

void print_field(double square, std::FILE* out) {
  // An imaginary coordinate is its magnitude with an i; a real one has a
  // blank there, so the columns stay aligned.
  std::fprintf(out, "%12f%c", std::sqrt(std::fabs(square)), square < 0 ? 'i' : ' ');
}

}  // namespace

void print_kraitchman(const Frame& f, const std::string& path, rotor::Unit unit, std::FILE* out) {
  const rotor::SubstitutionTable table = rotor::read_substitution_table(path, unit, f);
  const std::vector<rotor::SubstitutionCoordinates> rows = rotor::substitution_structure(table, f);
  std::size_t width = 0;
  for (const rotor::SubstitutionCoordinates& s : rows) {
    width = std::max(width, s.label.size());
  }
  for (const rotor::SubstitutionCoordinates& s : rows) {
    std::fprintf(out, "%-*s", static_cast<int>(width), s.label.c_str());
    for (const double sq : s.squares) {
      print_field(sq, out);
    }
    for (const double x : s.geometry) {
      print_field(x * x, out);
    }
    for (const double d : s.uncertainty) {
      std::fprintf(out, "%12f ", d);
    }
    std::fputc('\n', out);
  }
}

}  // namespace app
