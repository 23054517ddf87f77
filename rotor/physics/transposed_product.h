// s = a^T b for the line strengths, with the bits of the reference BLAS's
// dgemm and several times its speed. Internal to the library.
#pragma once

#include <vector>

namespace rotor::detail {

// The columns of a matrix of k rows, packed once for products with many
// others: in panels of four columns, the four values of each row side by
// side, the last panel filled out with zeros.
class PackedColumns {
 public:
  PackedColumns() = default;
  // a: k rows and m columns, column-major.
  PackedColumns(const double* a, int k, int m) { assign(a, k, m); }
  // The same, in the memory already held.
  void assign(const double* a, int k, int m);

  int rows() const { return k_; }
  int columns() const { return m_; }
  // Element (l, col) of a.
  double at(int l, int col) const {
    return data_[(static_cast<std::size_t>(col / 4) * static_cast<std::size_t>(k_) +
                  static_cast<std::size_t>(l)) *
                     4 +
                 static_cast<std::size_t>(col % 4)];
  }
  const double* panel(int p) const {
    return data_.data() + static_cast<std::size_t>(p) * static_cast<std::size_t>(k_) * 4;
  }

 private:
  std::vector<double> data_;
  int k_ = 0;
  int m_ = 0;
};

// s = a^T b: a packed, b of a.rows() rows and m2 columns and s of
// a.columns() rows and m2 columns, both column-major. Each element is the
// sum over l, in order and from 0, of a(l, i) b(l, j), each product rounded
// and then added, as the reference dgemm computes it: so the two agree to
// the bit. The work goes four by four elements at once, two to a vector.
// With `columns`, only the first that many columns of a are taken, and s
// has that many rows.
void transposed_product(const PackedColumns& a, const double* b, int m2, double* s);
void transposed_product(const PackedColumns& a, int columns, const double* b, int m2, double* s);

}  // namespace rotor::detail
