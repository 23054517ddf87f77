// Line strengths a block of upper levels at a time, so that the levels of
// a high J can be shared by several threads, each holding the products of
// its own block only. Internal to the library.
#pragma once

#include <vector>

#include "rotor/levels.h"
#include "rotor/physics/transposed_product.h"
#include "rotor/worker_pool.h"

namespace rotor::detail {

// The eigenvectors of a J, made ready once for the products of every
// block of levels it is the lower or the upper J of: split by the parity
// of K, as each eigenvector of a Wang block holds only one. Once split,
// the parts hold every vector: the levels may let their dense vectors go.
class LowerVectors {
 public:
  explicit LowerVectors(const LevelsOfJ& lower);

  const LevelsOfJ& levels() const { return *lower_; }
  // Whether every eigenvector holds one parity; else the products take
  // the whole vectors.
  bool split() const { return split_; }
  // Rows K of each parity ([0] even); the levels whose vectors hold it, by
  // the parity of their Kc, in increasing order; and those rows of those
  // vectors, packed.
  const std::vector<int>& rows(int parity) const { return rows_[parity]; }
  const std::vector<int>& levels(int parity, int kc_parity) const {
    return levels_[parity][kc_parity];
  }
  const PackedColumns& part(int parity, int kc_parity) const { return parts_[parity][kc_parity]; }

  // Level i's vector over K = -J..J: the levels' own while they hold
  // them, else written out from the parts into `scratch`.
  const double* vector(int i, std::vector<double>& scratch) const;
  // Every vector, column by column, the same way.
  const double* vectors(std::vector<double>& scratch) const;

 private:
  const LevelsOfJ* lower_;
  bool split_ = false;
  std::vector<int> rows_[2];
  std::vector<int> levels_[2][2];
  PackedColumns parts_[2][2];
  // Each level's parity of K, and its place among the levels of its part.
  std::vector<int> parity_;
  std::vector<int> place_;
};

// Which strengths of a block a list needs.
struct NeededPairs {
  // Only the pairs of levels whose dipole axis is the product's: those of
  // the other Kc parity for a and b, of the same for c. Else every pair.
  bool one_axis = false;
  // Only the lower levels below this: a J's Q lines are the pairs of a
  // level with those of lower index.
  int below = 1 << 30;
};

// S_g between every level of the lower J and the upper levels first to
// first + count - 1, for each axis g with wanted[g], at s[g][i + (i2 -
// first) (2J + 1)]: element for element the bits line_strengths gives.
// `interrupt` is called now and then.
// With `needed`, the strengths of the pairs it leaves out are 0.
void strength_block(const LowerVectors& lower, const LowerVectors& upper, int first, int count,
                    const bool (&wanted)[3], std::vector<double> (&s)[3],
                    const Interrupt& interrupt = {}, const NeededPairs& needed = {});

}  // namespace rotor::detail
