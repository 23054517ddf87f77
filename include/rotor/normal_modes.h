// rotor: the harmonic normal modes of a molecule from its Cartesian
// Hessian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rotor/frame.h"

namespace rotor {

// A molecule whose atoms all lie within this distance of its axis of least
// inertia, in angstrom, is linear: it has two rotations and 3N - 5 modes.
// The distance is the rounding of a geometry written to four decimals, as
// an optimiser leaves a linear molecule, and far below any real bend.
inline constexpr double linear_tolerance = 1e-4;

// The vibrations of a molecule: the mass-weighted Hessian with the
// translations and rotations about the centre of mass projected out (the
// Eckart conditions), diagonalised in the space they leave. Mode by mode,
// the highest wavenumber first and the imaginary ones last.
struct NormalModes {
  std::int32_t natoms = 0;
  // Two rotations, not three: 3N - 5 modes (a single atom has none).
  bool linear = false;
  // The eigenvalues of the mass-weighted Hessian, omega^2 in
  // hartree / (bohr^2 u); negative for an imaginary mode.
  std::vector<double> eigenvalues;
  // The unit eigenvectors of the mass-weighted Hessian, along the axes of
  // the frame's positions: component g of atom i of mode k at
  // vectors[k * 3 natoms + 3 i + g], so that atom i moves by
  // vectors[...] / sqrt(m_i) per unit of the normal coordinate.
  std::vector<double> vectors;
  // The harmonic wavenumbers in cm-1, an imaginary one written negative.
  std::vector<double> wavenumbers;

  std::size_t count() const { return eigenvalues.size(); }
};

// The wavenumber in cm-1 of an eigenvalue in hartree / (bohr^2 u):
// sqrt(lambda) / (2 pi c), negative for a negative eigenvalue.
double mode_wavenumber(double eigenvalue);

// The normal modes of a frame with masses, positions (angstrom) and a
// Hessian (hartree/bohr^2, 3N x 3N, along the axes of the positions; only
// its symmetric part counts). Throws Error when the Hessian is missing or
// of the wrong size, when a mass, position or element of the Hessian is not
// finite, when a mass is not above 0, or when the atoms are all at one
// point.
NormalModes normal_modes(const Frame& frame);

}  // namespace rotor
