// rotor: the singly substituted isotopologues of a molecule.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "rotor/frame.h"

namespace rotor {

// A molecule with its atoms' masses chosen: a label and its constants.
struct Isotopologue {
  std::string label;
  double rotc[3];  // GHz, largest first, as rotational_constants gives them
};

// The parent, labelled "parent", then the singly substituted isotopologues:
// for each atom in order and each other natural isotope of its element by
// mass number, the parent with that atom made that isotope, labelled
// ISOTOPE@ATOM ("13C@2", atoms from 1). An atom whose mass is no nuclide's
// of the table (a mass given as a number) has no substitutions.
std::vector<Isotopologue> isotopologues(const Frame& frame);

// Calls `each` on the parent and on each isotopologue, in the order and with
// the labels of isotopologues: the frame with the masses of the species,
// which stay valid only during the call.
using IsotopologueWork = std::function<void(const std::string& label, const Frame& species)>;
void for_each_isotopologue(const Frame& frame, const IsotopologueWork& each);

}  // namespace rotor
