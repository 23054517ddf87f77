// --plot: a picture of the line list, as a standalone SVG.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rotor/spectrum.h"

namespace app {

// What the picture shows besides the lines.
struct Picture {
  std::string name;      // of the input, shortened in the middle when long
  std::string settings;  // after the name in the title: temperature, dipole
  bool log_scale = false;
  // The frequency axis, in MHz, when --range gave it; else the lines'.
  std::optional<double> low;
  std::optional<double> high;
  bool types[3] = {true, true, true};  // a-, b- and c-type lines can be there
  bool linear = false;                 // J alone labels a level
  // For the lines of several molecules (an ensemble's conformers): the
  // molecule of each line, from 0, and each molecule's name in the legend,
  // which then names them rather than the types. Empty for one molecule.
  std::vector<int> series;
  std::vector<std::string> series_names;
};

// Writes the lines as sticks, of height proportional to their intensity or
// (log_scale) to LGINT above the weakest, coloured by type (or by their
// molecule, for several), the five
// strongest labelled with their quantum numbers, with axes, a legend of the
// types there can be and the title. An empty list has no axes. Every text
// is escaped UTF-8, whatever the bytes of the name. Throws rotor::Error if
// the file cannot be written, and then leaves none.
void write_spectrum_svg(const std::string& path, const std::vector<rotor::SpectralLine>& lines,
                        const Picture& picture);

}  // namespace app
