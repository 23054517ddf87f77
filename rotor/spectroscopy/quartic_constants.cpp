// Kivelson and Wilson's tau constants from the derivatives of the inertia
// tensor along the normal coordinates, in the principal axes of the
// geometry, and their reductions. The tau constants come from hbar and the
// moments in SI units, not from rotc_conversion: that constant defines the
// program's rotational constants, and is not h / (8 pi^2).
#include "rotor/quartic_constants.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "rotor/error.h"
#include "rotor/inertia.h"
#include "rotor/normal_modes.h"
#include "rotor/spectroscopy/watson_reduction.h"
#include "rotor/units.h"

namespace rotor {

namespace {

using detail::QuarticT;
using detail::TCombinations;

// -(hbar^4 / 2) a a / (lambda I^4) / h in kHz, for a in sqrt(u) angstrom,
// lambda in hartree / (bohr^2 u) and I in u angstrom^2 (CODATA 2018
// constants of units.h): a^2 / lambda / I^4 is in bohr^2 / (hartree u^2
// angstrom^6), and so in m^2 / (J kg^2 m^6) times this.
constexpr double bohr_m = bohr_angstrom * 1e-10;
constexpr double tau_unit =
    bohr_m * bohr_m / (hartree_joule * atomic_mass_kg * atomic_mass_kg * 1e-60);
constexpr double tau_khz = -0.5 * hbar * hbar * hbar * hbar * tau_unit / planck / 1e3;

// The geometry in its principal axes: the coordinates a, b, c of atom i
// about the centre of mass at x[3 i + g], the axes as principal_frame gives
// them, and the principal moments, u angstrom^2.
struct PrincipalFrame {
  std::vector<double> x;
  double axes[9] = {};
  double moments[3] = {};
};

PrincipalFrame principal(const Frame& frame) {
  const auto n = static_cast<std::size_t>(frame.natoms);
  const auto ndim = static_cast<std::size_t>(frame.ndim);
  std::vector<double> packed(3 * n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t g = 0; g < 3; ++g) {
      packed[3 * i + g] = frame.positions[i * ndim + g];
    }
  }
  PrincipalFrame p;
  double com[3];
  principal_frame(atoms_frame(frame.masses.data(), packed.data(), frame.natoms), com, p.axes);
  p.x.assign(3 * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    double r2 = 0;
    for (std::size_t g = 0; g < 3; ++g) {
      for (std::size_t j = 0; j < 3; ++j) {
        p.x[3 * i + g] += (packed[3 * i + j] - com[j]) * p.axes[3 * g + j];
      }
      r2 += p.x[3 * i + g] * p.x[3 * i + g];
    }
    for (std::size_t g = 0; g < 3; ++g) {
      p.moments[g] += frame.masses[i] * (r2 - p.x[3 * i + g] * p.x[3 * i + g]);
    }
  }
  return p;
}

std::string one_decimal(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Refuses a saddle point and a mode that leaves the constants infinite, and
// warns of each soft mode.
void check_modes(const NormalModes& modes, std::vector<std::string>& warnings) {
  for (std::size_t k = 0; k < modes.count(); ++k) {
    const double nu = modes.wavenumbers[k];
    const std::string mode = "mode " + std::to_string(k + 1);
    if (nu < -soft_mode_limit) {
      throw Error(mode + " has an imaginary wavenumber, " + one_decimal(-nu) +
                  "i cm-1: the geometry is not a minimum");
    }
    if (modes.eigenvalues[k] == 0) {
      throw Error(mode + " has a wavenumber of 0 cm-1: the quartic constants are infinite");
    }
    if (std::fabs(nu) < soft_mode_limit) {
      const std::string text = nu < 0 ? one_decimal(-nu) + "i" : one_decimal(nu);
      warnings.push_back(mode + " has a wavenumber of " + text +
                         " cm-1: the quartic constants are unreliable");
    }
  }
}

// The derivatives of the inertia tensor along the normal coordinates in
// the principal axes, a_k^(ab) = dI_ab / dQ_k in sqrt(u) angstrom, mode k's
// at d[9 k + 3 a + b].
std::vector<double> inertia_derivatives(const NormalModes& modes, const PrincipalFrame& p,
                                        const Frame& frame) {
  const auto n = static_cast<std::size_t>(frame.natoms);
  std::vector<double> d(9 * modes.count(), 0.0);
  for (std::size_t k = 0; k < modes.count(); ++k) {
    double* dk = &d[9 * k];
    for (std::size_t i = 0; i < n; ++i) {
      const double* l = &modes.vectors[k * 3 * n + 3 * i];
      const double* x = &p.x[3 * i];
      double lp[3];
      for (std::size_t g = 0; g < 3; ++g) {
        lp[g] = p.axes[3 * g] * l[0] + p.axes[3 * g + 1] * l[1] + p.axes[3 * g + 2] * l[2];
      }
      const double s = std::sqrt(frame.masses[i]);
      const double xl = x[0] * lp[0] + x[1] * lp[1] + x[2] * lp[2];
      for (std::size_t a = 0; a < 3; ++a) {
        for (std::size_t b = 0; b < 3; ++b) {
          dk[3 * a + b] += s * ((a == b ? 2 * xl : 0.0) - lp[a] * x[b] - x[a] * lp[b]);
        }
      }
    }
  }
  return d;
}

// tau_abcd in kHz, axes 0, 1, 2 = a, b, c.
struct Tau {
  std::vector<double> derivatives;
  std::vector<double> eigenvalues;
  const double* moments;

  double operator()(std::size_t a, std::size_t b, std::size_t c, std::size_t d) const {
    double sum = 0;
    for (std::size_t k = 0; k < eigenvalues.size(); ++k) {
      sum += derivatives[9 * k + 3 * a + b] * derivatives[9 * k + 3 * c + d] / eigenvalues[k];
    }
    return tau_khz * sum / (moments[a] * moments[b] * moments[c] * moments[d]);
  }
};

// The T constants in the representation whose axes z, x, y are the
// principal axes z, x, y.
QuarticT t_constants(const Tau& tau, std::size_t z, std::size_t x, std::size_t y) {
  const auto pair = [&](std::size_t a, std::size_t b) {
    return (tau(a, a, b, b) + 2 * tau(a, b, a, b)) / 4;
  };
  QuarticT t;
  t.zz = tau(z, z, z, z) / 4;
  t.xx = tau(x, x, x, x) / 4;
  t.yy = tau(y, y, y, y) / 4;
  t.xz = pair(x, z);
  t.yz = pair(y, z);
  t.xy = pair(x, y);
  return t;
}

// sigma = (2 B_z - B_x - B_y) / (B_x - B_y), the B from the moments.
double sigma(const double* moments, std::size_t z, std::size_t x, std::size_t y) {
  const double bz = 1 / moments[z], bx = 1 / moments[x], by = 1 / moments[y];
  return (2 * bz - bx - by) / (bx - by);
}

// The constants of each rotor type but the linear one.
void reduce(QuarticConstants& q, const Tau& tau, const double* moments) {
  using Symmetric = QuarticConstants::Symmetric;
  const TCombinations ir = detail::t_combinations(t_constants(tau, 0, 1, 2));
  switch (q.type) {
    case RotorType::linear:
      break;
    case RotorType::spherical_top: {
      // The average of the quartic form over the directions of J, the
      // same in any axes: (3 sum T_aa + 2 sum_(a<b) T_ab) / 15.
      const QuarticT t = t_constants(tau, 0, 1, 2);
      const double dj = -(3 * (t.zz + t.xx + t.yy) + 2 * (t.xz + t.yz + t.xy)) / 15;
      q.s.reduction = Reduction::s;
      q.s.dj = dj;
      q.symmetric = Symmetric{dj, 0.0, 0.0};
      break;
    }
    case RotorType::prolate_symmetric_top:
      q.s = detail::s_reduction(ir, INFINITY);
      q.symmetric = Symmetric{q.s.dj, q.s.djk, q.s.dk};
      break;
    case RotorType::oblate_symmetric_top: {
      const Distortion about_c =
          detail::s_reduction(detail::t_combinations(t_constants(tau, 2, 0, 1)), INFINITY);
      q.symmetric = Symmetric{about_c.dj, about_c.djk, about_c.dk};
      [[fallthrough]];
    }
    case RotorType::asymmetric_top:
      q.has_a = true;
      q.a = detail::a_reduction(ir, sigma(moments, 0, 1, 2));
      q.s = detail::s_reduction(ir, sigma(moments, 0, 1, 2));
      break;
  }
}

}  // namespace

QuarticConstants quartic_constants(const Frame& frame) {
  const NormalModes modes = normal_modes(frame);
  if (frame.natoms < 2) {
    throw Error("a single atom has no centrifugal distortion");
  }
  QuarticConstants q;
  q.wavenumbers = modes.wavenumbers;
  check_modes(modes, q.warnings);
  const PrincipalFrame p = principal(frame);
  const Tau tau{inertia_derivatives(modes, p, frame), modes.eigenvalues, p.moments};
  if (modes.linear) {
    q.type = RotorType::linear;
    Distortion d;
    d.reduction = Reduction::linear;
    d.dj = -tau(1, 1, 1, 1) / 4;
    q.linear = d;
    return q;
  }
  double rotc[3];
  for (std::size_t g = 0; g < 3; ++g) {
    rotc[g] = rotc_conversion / p.moments[g];
  }
  q.type = classify_rotor(rotc);
  reduce(q, tau, p.moments);
  return q;
}

}  // namespace rotor
