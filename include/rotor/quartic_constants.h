// rotor: the quartic centrifugal-distortion constants of a molecule from
// its harmonic force field (Kivelson and Wilson's tau constants, reduced as
// Watson reduces them).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rotor/distortion.h"
#include "rotor/frame.h"
#include "rotor/rotor_type.h"

namespace rotor {

// A mode whose wavenumber lies between -limit (limit i) and limit cm-1
// makes the constants unreliable, and one beyond limit i is a saddle point:
// far above the noise that a Hessian by finite differences leaves in the
// rigid motions, and below the softest torsion of a real molecule.
inline constexpr double soft_mode_limit = 20.0;  // cm-1

struct QuarticConstants {
  // The harmonic wavenumbers in cm-1, highest first, the imaginary ones
  // last and written negative (those of normal_modes).
  std::vector<double> wavenumbers;
  RotorType type = RotorType::asymmetric_top;
  // Whether `a` holds the A reduction: not for a prolate symmetric top, whose
  // sigma is infinite, nor for a linear molecule or a spherical top.
  bool has_a = false;
  // Watson's A and S reductions in representation I^r, the quartic fields
  // only, kHz. An asymmetric top and an oblate symmetric top have both; a
  // prolate symmetric top only S, with d1 = d2 = 0; a spherical top only
  // S's D_J (below). The rest are Reduction::none. The I^r axes a and b of
  // an oblate top are any pair in its degenerate plane, as the eigensolver
  // gives them: the same constants for a top of threefold or sixfold
  // symmetry, whose quartic terms are isotropic in that plane, but not for
  // a fourfold one.
  Distortion a, s;
  // A linear molecule's D (in dj, kHz) as Reduction::linear.
  std::optional<Distortion> linear;
  // A symmetric top's D_J, D_JK and D_K about its unique axis (I^r for a
  // prolate, III^r for an oblate top), kHz. For a spherical top, D_J is the
  // isotropic part of the quartic Hamiltonian, the same about any axes, and
  // D_JK = D_K = 0: its tensor term is not given.
  struct Symmetric {
    double dj = 0, djk = 0, dk = 0;
  };
  std::optional<Symmetric> symmetric;
  // What makes the constants less than they seem: "mode K has a wavenumber
  // of X cm-1: the quartic constants are unreliable" for each soft mode.
  std::vector<std::string> warnings;
};

// The quartic constants of a frame with masses, positions (angstrom) and a
// Hessian (hartree/bohr^2), at a minimum of its energy. The rotational
// constants that enter (sigma, the rotor type) come from the moments of the
// same frame. Throws Error for what normal_modes throws for, for a single
// atom, and for a mode beyond soft_mode_limit i: "mode 1 has an imaginary
// wavenumber, 857.3i cm-1: the geometry is not a minimum", the modes
// numbered from 1 in the order of `wavenumbers`.
QuarticConstants quartic_constants(const Frame& frame);

}  // namespace rotor
