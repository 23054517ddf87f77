// --plot: a picture of the line list, as a standalone SVG.
#pragma once

#include <string>
#include <vector>

#include "rotor/spectrum.h"

namespace app {

// Writes the lines as sticks of height proportional to their intensity,
// coloured by type, with axes, a legend and `title`. False, with errno set,
// if the file cannot be written.
bool write_spectrum_svg(const std::string& path, const std::vector<rotor::SpectralLine>& lines,
                        const std::string& title);

}  // namespace app
