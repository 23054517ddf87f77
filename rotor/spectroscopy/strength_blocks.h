// Line strengths a block of upper levels at a time, so that the levels of
// a high J can be shared by several threads, each holding the products of
// its own block only. Internal to the library.
#pragma once

#include <vector>

#include "rotor/levels.h"
#include "rotor/physics/transposed_product.h"
#include "rotor/worker_pool.h"

namespace rotor::detail {

// The eigenvectors of the lower J of a pair, made ready once for the
// products of every block of upper levels: split by the parity of K, as
// each eigenvector of a Wang block holds only one.
class LowerVectors {
 public:
  explicit LowerVectors(const LevelsOfJ& lower);

  const LevelsOfJ& levels() const { return *lower_; }
  // Whether every eigenvector holds one parity; else the products take
  // the whole vectors.
  bool split() const { return split_; }
  // Rows K of each parity ([0] even), the levels whose vectors hold it, and
  // those rows of those vectors, column by column.
  const std::vector<int>& rows(int parity) const { return rows_[parity]; }
  const std::vector<int>& columns(int parity) const { return columns_[parity]; }
  const PackedColumns& part(int parity) const { return parts_[parity]; }

 private:
  const LevelsOfJ* lower_;
  bool split_ = false;
  std::vector<int> rows_[2];
  std::vector<int> columns_[2];
  PackedColumns parts_[2];
};

// S_g between every level of the lower J and the upper levels first to
// first + count - 1, for each axis g with wanted[g], at s[g][i + (i2 -
// first) (2J + 1)]: element for element the bits line_strengths gives.
// `interrupt` is called now and then.
void strength_block(const LowerVectors& lower, const LevelsOfJ& upper, int first, int count,
                    const bool (&wanted)[3], std::vector<double> (&s)[3],
                    const Interrupt& interrupt = {});

}  // namespace rotor::detail
