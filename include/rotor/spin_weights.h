// rotor: the nuclear-spin statistical weights of rotational levels, from the
// symmetry rotations of the geometry and the spins of the nuclei they move.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "rotor/symmetry.h"

namespace rotor {

// The weight g of each level J_{Ka Kc}: the number of nuclear-spin states
// that make, with it, a state the Pauli principle allows, the vibronic
// ground state totally symmetric. g = (1/|G|) sum over the group of
// chi_rot(R) chi_spin(R) eps(R) (P. R. Bunker and P. Jensen, Molecular
// Symmetry and Spectroscopy, 2nd ed. (1998), ch. 8-9), where chi_spin is the
// product over the cycles of R's permutation of 2I + 1, and eps is -1 for
// each even-length cycle of fermions. Nuclei that no rotation moves are left
// out: their factor is the same for every level.
//
// The two members of an exactly degenerate K doublet of a symmetric top
// share the doublet's weight by their characters in the Wang functions
// about a C2 across the top's axis (when it has one): members that belong
// to different species (A1 and A2) take their own weights, those of an E
// pair half each, so the coincident lines sum to the doublet's intensity.
// The levels of a spherical top (T, O, I) share the weight of their J
// equally.
class LevelWeights {
 public:
  // Every level weighs 1: no symmetry, or spin statistics left out.
  LevelWeights() = default;

  // From the group found for the geometry and the atoms' masses, which name
  // their nuclides. Throws Error when a nucleus that a rotation moves has no
  // spin in the table.
  LevelWeights(const MoleculeSymmetry& symmetry, const double* masses, std::int32_t natoms);

  // The weight of level J_{Ka Kc} (of J alone, Ka = Kc = 0, for a linear
  // molecule); 0 for a level that the Pauli principle forbids.
  double of(std::int32_t j, std::int32_t ka, std::int32_t kc) const;

  // Whether every level weighs 1.
  bool uniform() const { return kind_ == Kind::uniform; }

  // The weight of every level in the high-temperature limit, summed over
  // the species: the product of 2I + 1 over the moved nuclei, over |G|.
  double mean() const;

  // No level weighs more than this: the moved nuclei's spin states.
  double largest() const;

  // The greatest common divisor of the weights of every level above 0: all
  // of them and Q may be divided by it without changing an intensity. 1
  // when a weight is not a whole number (the shared weights of a spherical
  // top's levels, or an E pair's halves of an odd weight).
  std::int64_t common_divisor() const;

  // A bound on how far, relative, the weighted partition function is from
  // mean() times the unweighted one, when no x = h B / kT of the molecule
  // exceeds `largest_x`: each rotation R by theta adds its trace, of order
  // exp(-theta^2 / (4 x)); taken here a thousand times that.
  double twisted_bound(double largest_x) const;

 private:
  enum class Kind { uniform, asymmetric, prolate, oblate, linear, spherical };
  enum class Type { identity, c2_a, c2_b, c2_c, axial, across };
  struct Term {
    Type type = Type::identity;
    double turn = 0;   // the rotation's angle, 0 to pi
    double angle = 0;  // the rotation's about the top axis; the C2 axis's from the reference
    double spin = 1;   // chi_spin(R) eps(R)
  };
  // The term of rotation r, of spin character `spin`, for a group of kind_;
  // the first C2 across a symmetric top's axis becomes the `reference` the
  // angles of the others are measured from.
  Term term_of(const SymmetryRotation& r, double spin,
               std::optional<std::array<double, 3>>& reference) const;

  Kind kind_ = Kind::uniform;
  std::vector<Term> terms_;
  double order_ = 1;
};

}  // namespace rotor
