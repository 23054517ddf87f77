// Substitution structures: Kraitchman's equations, from the moments of a
// parent and of one singly substituted isotopologue to the substituted
// atom's coordinates in the parent's principal axes (J. Kraitchman, Am. J.
// Phys. 21, 17 (1953); Gordy and Cook, Microwave Molecular Spectra, ch. 13).
#pragma once

namespace rotor {

// The squares of |a|, |b| and |c| in angstrom^2, at squares[0..2]: negative
// for an imaginary coordinate, as vibration or rounding gives an atom near
// a principal plane. `parent` and `substituted` are the principal moments
// Ia <= Ib <= Ic in u angstrom^2; `total_mass` is the parent's mass and
// `dm` the change of the atom's mass, in u. An asymmetric top, planar or
// not, takes the planar-moment equations. A linear parent (Ia = 0) gives
// z^2 = dIb / mu along its axis as squares[0], and 0 for b and c.
void kraitchman(const double* parent, const double* substituted, double total_mass, double dm,
                bool linear, double* squares);

}  // namespace rotor
