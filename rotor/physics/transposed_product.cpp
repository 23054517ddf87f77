#include "rotor/physics/transposed_product.h"

#include <algorithm>
#include <cstring>

namespace rotor::detail {
namespace {

// Two doubles, each lane its own sum: no sum is ever reordered or split.
using Pair = double __attribute__((vector_size(16)));

constexpr int width = 4;  // columns of a panel

Pair load(const double* p) {
  Pair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The four by four elements of s of a's panel `ap` and b's packed panel
// `bp`, over k rows.
void four_by_four(const double* ap, const double* bp, int k, double (&out)[width][width]) {
  Pair c[width][2] = {};
  for (int l = 0; l < k; ++l) {
    const Pair b01 = load(bp + 4 * l);
    const Pair b23 = load(bp + 4 * l + 2);
    for (int i = 0; i < width; ++i) {
      const double x = ap[4 * l + i];
      const Pair a = {x, x};
      c[i][0] += a * b01;
      c[i][1] += a * b23;
    }
  }
  for (int i = 0; i < width; ++i) {
    out[i][0] = c[i][0][0];
    out[i][1] = c[i][0][1];
    out[i][2] = c[i][1][0];
    out[i][3] = c[i][1][1];
  }
}

}  // namespace

void PackedColumns::assign(const double* a, int k, int m) {
  k_ = k;
  m_ = m;
  const int panels = (m + width - 1) / width;
  data_.assign(static_cast<std::size_t>(panels) * static_cast<std::size_t>(k) * width, 0.0);
  for (int col = 0; col < m; ++col) {
    double* into = data_.data() + static_cast<std::size_t>(col / width) * k * width + col % width;
    const double* from = a + static_cast<std::size_t>(col) * static_cast<std::size_t>(k);
    for (int l = 0; l < k; ++l) {
      into[static_cast<std::size_t>(l) * width] = from[l];
    }
  }
}

void transposed_product(const PackedColumns& a, const double* b, int m2, double* s) {
  transposed_product(a, a.columns(), b, m2, s);
}

void transposed_product(const PackedColumns& a, int columns, const double* b, int m2, double* s) {
  const int k = a.rows();
  const int m = std::min(columns, a.columns());
  // Packed in the thread's own memory, kept from one product to the next.
  thread_local PackedColumns packed;
  packed.assign(b, k, m2);
  double out[width][width];
  for (int jp = 0; jp < m2; jp += width) {
    const int nb = std::min(width, m2 - jp);
    for (int ip = 0; ip < m; ip += width) {
      const int na = std::min(width, m - ip);
      four_by_four(a.panel(ip / width), packed.panel(jp / width), k, out);
      for (int j = 0; j < nb; ++j) {
        double* column = s + static_cast<std::size_t>(jp + j) * static_cast<std::size_t>(m);
        for (int i = 0; i < na; ++i) {
          column[ip + i] = out[i][j];
        }
      }
    }
  }
}

}  // namespace rotor::detail
