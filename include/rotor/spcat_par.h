// rotor: the constants of an SPFIT/SPCAT parameter file (.par or .var), as
// --spcat writes them and SPFIT rewrites them: the rotational constants and
// the quartic and sextic distortion constants, by Pickett's identifiers.
#pragma once

#include <string>
#include <string_view>

#include "rotor/distortion.h"

namespace rotor {

struct SpcatParameters {
  // MHz, A >= B >= C; A inf and C = B for a linear molecule.
  double mhz[3] = {0, 0, 0};
  bool linear = false;
  // In kHz and Hz, with the reduction of the option line (s: S, else A),
  // or Reduction::linear; Reduction::none when the file gives none.
  Distortion distortion;
};

// The parameters of the text of a .par or .var, named `name` in messages:
// the title, the line of NPAR, one option line (one state, no spins, the
// prolate basis I^r: |SPIND| = 1, NVIB = 1; KNMIN = KNMAX = 0 for a linear
// molecule), then up to NPAR lines IDPAR PAR [ERPAR] [/LABEL]; what follows
// them (a .var's correlations) is not read. A negative IDPAR is its
// magnitude, and V1 = V2 = 9 the one state, as SPCAT takes them. Throws
// Error "NAME:LINE: ..." for a malformed line, an option line of several
// states or spins, and a parameter other than A, B, C (B of a linear
// molecule) and the distortion constants of the reduction named (hyperfine,
// vibration-rotation, another reduction's), naming its IDPAR; and "NAME:
// ..." when A, B or C is missing or they are not A >= B >= C > 0.
SpcatParameters parse_spcat_par(std::string_view text, std::string_view name);

// The same, of the file at `path`. Throws Error as parse_spcat_par does, and
// "cannot open ..." or "cannot read ..." when the file cannot be read.
SpcatParameters read_spcat_par(const std::string& path);

}  // namespace rotor
