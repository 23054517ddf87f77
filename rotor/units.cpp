#include <cctype>

#include "rotor/rotor.h"

namespace rotor {
namespace {

// GHz per cm-1: the speed of light, 29.9792458e9 cm/s, exact since 1983.
constexpr double ghz_per_wavenumber = 29.9792458;
constexpr double mhz_per_ghz = 1000.0;

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<Unit> parse_unit(std::string_view name) {
  for (const Unit unit : {Unit::ghz, Unit::mhz, Unit::wavenumber}) {
    if (same_letters(name, unit_name(unit))) {
      return unit;
    }
  }
  return std::nullopt;
}

const char* unit_name(Unit unit) {
  switch (unit) {
    case Unit::ghz:
      break;
    case Unit::mhz:
      return "MHz";
    case Unit::wavenumber:
      return "cm-1";
  }
  return "GHz";
}

void convert_rotc(const double* ghz, double* out, Unit unit) {
  for (int k = 0; k < 3; ++k) {
    switch (unit) {
      case Unit::ghz:
        out[k] = ghz[k];
        break;
      case Unit::mhz:
        out[k] = ghz[k] * mhz_per_ghz;
        break;
      case Unit::wavenumber:
        out[k] = ghz[k] / ghz_per_wavenumber;
        break;
    }
  }
}

void convert_to_ghz(const double* in, double* ghz, Unit unit) {
  for (int k = 0; k < 3; ++k) {
    switch (unit) {
      case Unit::ghz:
        ghz[k] = in[k];
        break;
      case Unit::mhz:
        ghz[k] = in[k] / mhz_per_ghz;
        break;
      case Unit::wavenumber:
        ghz[k] = in[k] * ghz_per_wavenumber;
        break;
    }
  }
}

}  // namespace rotor
