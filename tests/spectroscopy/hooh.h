// The parent molecule of the tests of substitution structures.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rotor/frame.h"
#include "rotor/molecule.h"
#include "rotor/substitution.h"
#include "rotor/units.h"

namespace test_substitution {

// A non-planar asymmetric top, HOOH-like, its masses as the reader gives them.
struct Parent {
  std::vector<double> coords = {0.0, 0.7, 0.0, 0.0, -0.7, 0.0, 0.9, 0.8, 0.3, -0.8, -0.9, 0.4};
  std::vector<double> masses = std::vector<double>(4);
  Parent() {
    const std::string_view symbols[] = {"O", "O", "H", "H"};
    rotor::symbol_masses(symbols, 4, masses.data());
  }
  rotor::ConstantsRow row(const std::string& label, const std::vector<double>& m) const {
    rotor::ConstantsRow r;
    r.label = label;
    double ghz[3];
    rotor::rotational_constants(rotor::atoms_frame(m.data(), coords.data(), 4), ghz);
    rotor::convert_rotc(ghz, r.constants, rotor::Unit::mhz);
    return r;
  }
};

}  // namespace test_substitution
