// Watson's reductions in the form of J. K. G. Watson, Vibrational Spectra
// and Structure vol. 6 (1977), ch. 1: the five combinations of the six T
// constants that the energy levels determine, the sixth (T004 in A, T022 in
// S) taken up by the unitary transformation that reduces the Hamiltonian.
#include "rotor/spectroscopy/watson_reduction.h"

#include <cmath>

namespace rotor::detail {

TCombinations t_combinations(const QuarticT& t) {
  TCombinations c;
  c.t400 = (3 * t.xx + 3 * t.yy + 2 * t.xy) / 8;
  c.t220 = t.xz + t.yz - 2 * c.t400;
  c.t040 = t.zz - c.t220 - c.t400;
  c.t202 = (t.xx - t.yy) / 4;
  c.t022 = (t.xz - t.yz) / 2 - c.t202;
  c.t004 = (t.xx + t.yy - 2 * t.xy) / 16;
  return c;
}

Distortion a_reduction(const TCombinations& t, double sigma) {
  Distortion d;
  d.reduction = Reduction::a;
  d.dj = -t.t400 - 2 * t.t004;
  d.djk = -t.t220 + 12 * t.t004;
  d.dk = -t.t040 - 10 * t.t004;
  d.sj = -t.t202;                       // delta_J
  d.sk = -t.t022 - 4 * sigma * t.t004;  // delta_K
  return d;
}

Distortion s_reduction(const TCombinations& t, double sigma) {
  Distortion d;
  d.reduction = Reduction::s;
  const bool symmetric = std::isinf(sigma);
  const double r = symmetric ? 0.0 : t.t022 / sigma;
  d.dj = -t.t400 + r / 2;
  d.djk = -t.t220 - 3 * r;
  d.dk = -t.t040 + 5 * r / 2;
  d.sj = symmetric ? 0.0 : t.t202;          // d1
  d.sk = symmetric ? 0.0 : t.t004 + r / 4;  // d2
  return d;
}

}  // namespace rotor::detail
