// rotor: one line of a rotational spectrum and the levels it joins.
#pragma once

#include <cstdint>

namespace rotor {

// A level J_{Ka Kc}.
struct RotorLevel {
  std::int32_t j = 0;
  std::int32_t ka = 0;
  std::int32_t kc = 0;
};

// One transition, as a catalog line gives it.
struct SpectralLine {
  double frequency = 0.0;  // MHz
  double lgint = 0.0;      // log10 of the intensity in nm^2 MHz
  double elo = 0.0;        // lower level, cm-1
  std::int64_t gup = 0;    // (2J' + 1) g', g' the upper level's spin weight, undivided
  RotorLevel upper;
  RotorLevel lower;
  int axis = 0;  // 0, 1, 2: a-, b- or c-type
};

}  // namespace rotor
