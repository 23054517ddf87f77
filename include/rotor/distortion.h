// rotor: centrifugal-distortion constants of Watson's A- and S-reduced
// Hamiltonians (representation I^r) and of a linear molecule, as papers
// tabulate them: quartic constants in kHz, sextic in Hz.
#pragma once

#include <string>
#include <string_view>

namespace rotor {

// The reduction the names of the constants given decide.
enum class Reduction { none, a, s, linear };

struct Distortion {
  Reduction reduction = Reduction::none;
  // Quartic, kHz: Delta_J, Delta_JK, Delta_K (A) or D_J, D_JK, D_K (S), the
  // same operators in either; D of a linear molecule in dj.
  double dj = 0, djk = 0, dk = 0;
  // The quartic constants of the off-diagonal terms, whose operators the
  // reduction decides: delta_J, delta_K (A) or d1, d2 (S). Read them by
  // those names, below.
  double sj = 0, sk = 0;
  // Sextic, Hz: Phi_J, Phi_JK, Phi_KJ, Phi_K (A) or H_J, H_JK, H_KJ, H_K
  // (S); H of a linear molecule in hj.
  double hj = 0, hjk = 0, hkj = 0, hk = 0;
  // The sextic constants of the off-diagonal terms: phi_J, phi_JK, phi_K
  // (A) or h1, h2, h3 (S), read by those names.
  double p1 = 0, p2 = 0, p3 = 0;

  // The off-diagonal constants by their names in each reduction. A set of
  // the other reduction has no such constant, and reads 0.
  double delta_j() const { return reduction == Reduction::a ? sj : 0.0; }  // kHz
  double delta_k() const { return reduction == Reduction::a ? sk : 0.0; }  // kHz
  double phi_j() const { return reduction == Reduction::a ? p1 : 0.0; }    // Hz
  double phi_jk() const { return reduction == Reduction::a ? p2 : 0.0; }   // Hz
  double phi_k() const { return reduction == Reduction::a ? p3 : 0.0; }    // Hz
  double d1() const { return reduction == Reduction::s ? sj : 0.0; }       // kHz
  double d2() const { return reduction == Reduction::s ? sk : 0.0; }       // kHz
  double h1() const { return reduction == Reduction::s ? p1 : 0.0; }       // Hz
  double h2() const { return reduction == Reduction::s ? p2 : 0.0; }       // Hz
  double h3() const { return reduction == Reduction::s ? p3 : 0.0; }       // Hz

  // Whether every constant is 0: the rigid rotor.
  bool rigid() const;
};

// Sets the constant `name` to `value`: DJ DJK DK dJ dK HJ HJK HKJ HK hJ hJK
// hK (A), DJ DJK DK d1 d2 HJ HJK HKJ HK h1 h2 h3 (S), D H (linear); DJ, DJK,
// DK, HJ, HJK, HKJ and HK belong to both reductions until a name of one of
// them decides. Throws Error for an unknown name, a name of the other
// reduction, a name given twice (as recorded in `given`, which the caller
// keeps across calls), or a value that is not finite.
void set_distortion(Distortion& d, std::string_view name, double value, std::string& given);

// Reads "NAME=VALUE,NAME=VALUE,...", as --distortion takes it. Throws Error
// naming what is wrong.
Distortion parse_distortion(std::string_view text);

// The same, over the constants already in `d`: each pair sets its constant,
// in the reduction `d` already has, if any.
void apply_distortion(Distortion& d, std::string_view text);

}  // namespace rotor
