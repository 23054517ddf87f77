// Nuclear-spin statistical weights by the character formula, with the
// rotational characters of the levels taken from their labels.
#include "rotor/spin_weights.h"

#include <array>
#include <cmath>
#include <numbers>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "rotor/elements.h"
#include "rotor/error.h"
#include "rotor/print.h"

namespace rotor {
namespace {

// A rotation within this of a half turn is one; an axis within this (in the
// cosine) of a principal axis is along it.
constexpr double angle_slack = 1e-6;
constexpr double parallel_slack = 1e-6;
// The largest product of 2I + 1 over the moved nuclei: beyond it a weight
// no longer holds exactly in a double, nor fits a catalog's GUP.
constexpr double largest_spin_states = 1e15;

double sign(std::int32_t n) {
  return n % 2 == 0 ? 1.0 : -1.0;
}

// 2I of the nucleus of an atom of this mass, or nullopt.
std::optional<int> twice_spin(double mass) {
  const std::optional<Nuclide> nuclide = nuclide_of_mass(mass);
  if (!nuclide) {
    return std::nullopt;
  }
  const double spin = nuclear_spin(nuclide->z, nuclide->a);
  if (spin < 0) {
    return std::nullopt;
  }
  return static_cast<int>(std::lround(2 * spin));
}

// Whether a rotation of the group moves each of the n atoms.
std::vector<bool> moved_atoms(const std::vector<SymmetryRotation>& group, std::size_t n) {
  std::vector<bool> moved(n, false);
  for (const SymmetryRotation& r : group) {
    for (std::size_t k = 0; k < n; ++k) {
      moved[k] = moved[k] || r.image[k] != static_cast<std::int32_t>(k);
    }
  }
  return moved;
}

// 2I of the nucleus of each moved atom, 0 for the others. Throws Error for
// a moved atom whose nuclide has no spin in the table.
std::vector<int> moved_spins(const std::vector<bool>& moved, const double* masses) {
  std::vector<int> spins(moved.size(), 0);
  for (std::size_t k = 0; k < moved.size(); ++k) {
    if (!moved[k]) {
      continue;
    }
    const std::optional<int> spin = twice_spin(masses[k]);
    if (!spin) {
      const std::optional<Nuclide> nuclide = nuclide_of_mass(masses[k]);
      const std::string name = nuclide ? std::to_string(nuclide->a) + element_symbol(nuclide->z)
                                       : "mass " + format_double_array(&masses[k], 1);
      throw Error("atom " + std::to_string(k + 1) +
                  ": no nuclear spin is known for its nuclide, which a symmetry rotation moves, '" +
                  name + "'");
    }
    spins[k] = *spin;
  }
  return spins;
}

// chi_spin(R) eps(R), over the cycles of R's permutation of the moved
// nuclei: 2I + 1 for each cycle, and -1 for each even-length cycle of
// fermions.
double spin_character(const SymmetryRotation& r, const std::vector<bool>& moved,
                      const std::vector<int>& spins) {
  double character = 1;
  std::vector<bool> seen(moved.size(), false);
  for (std::size_t k = 0; k < moved.size(); ++k) {
    if (!moved[k] || seen[k]) {
      continue;
    }
    std::size_t length = 0;
    for (std::size_t i = k; !seen[i]; i = static_cast<std::size_t>(r.image[i])) {
      seen[i] = true;
      ++length;
    }
    character *= spins[k] + 1;
    if (spins[k] % 2 == 1 && length % 2 == 0) {
      character = -character;
    }
  }
  return character;
}

// The principal axis (0, 1, 2: a, b, c) that `axis` lies along, or -1.
int principal_along(const double* axis) {
  int along = -1;
  for (int g = 0; g < 3; ++g) {
    along = std::fabs(axis[g]) > 1 - parallel_slack ? g : along;
  }
  return along;
}

// The principal axis nearest to `axis`.
int nearest_principal(const double* axis) {
  int along = 0;
  for (int g = 1; g < 3; ++g) {
    along = std::fabs(axis[g]) > std::fabs(axis[along]) ? g : along;
  }
  return along;
}

// The axis of a top whose rotations are only half turns, one of them
// across a principal axis in a plane of equal moments: the principal axis
// it is across, 0 (a) or 2 (c); 2, as the other tops, when none is.
int axis_across_a_half_turn(const std::vector<SymmetryRotation>& group) {
  for (const SymmetryRotation& r : group) {
    double angle = 0;
    double axis[3];
    rotation_axis(r, angle, axis);
    if (angle >= angle_slack && std::fabs(axis[0]) < 1 - parallel_slack &&
        std::fabs(axis[1]) < 1 - parallel_slack && std::fabs(axis[2]) < 1 - parallel_slack) {
      return std::fabs(axis[0]) <= std::fabs(axis[2]) ? 0 : 2;
    }
  }
  return 2;
}

// The axis of the symmetric top the group makes, 0 (a, prolate) or 2 (c,
// oblate): that of its first rotation other than a half turn, else the one
// a half turn is across. None when every rotation is a half turn about a
// principal axis, as an asymmetric top's are.
std::optional<int> top_axis(const std::vector<SymmetryRotation>& group) {
  bool principal_only = true;
  std::optional<int> top;
  for (const SymmetryRotation& r : group) {
    double angle = 0;
    double axis[3];
    rotation_axis(r, angle, axis);
    if (angle < angle_slack) {
      continue;
    }
    const bool half_turn = angle > std::numbers::pi - angle_slack;
    if (!half_turn || principal_along(axis) < 0) {
      principal_only = false;
    }
    if (!half_turn && !top) {
      top = std::fabs(axis[0]) >= std::fabs(axis[2]) ? 0 : 2;
    }
  }
  if (principal_only) {
    return std::nullopt;
  }
  return top ? *top : axis_across_a_half_turn(group);
}

// The angle about a top's axis z from the `reference` C2 across it to the C2
// about `axis`, in the top's frame: x the reference's direction (b of a
// prolate top, a of an oblate one, turned onto it), y = z x x.
double angle_across(const double* axis, const std::array<double, 3>& reference, bool prolate) {
  const auto x = static_cast<std::size_t>(prolate ? 1 : 0);
  const auto y = static_cast<std::size_t>(prolate ? 2 : 1);
  const double u = axis[x] * reference[x] + axis[y] * reference[y];
  const double v = axis[x] * reference[y] - axis[y] * reference[x];
  return std::atan2(v, u);
}

}  // namespace

LevelWeights::LevelWeights(const MoleculeSymmetry& symmetry, const double* masses,
                           std::int32_t natoms) {
  const std::vector<SymmetryRotation>& group = symmetry.rotations;
  if (group.size() <= 1) {
    return;
  }
  const std::vector<bool> moved = moved_atoms(group, static_cast<std::size_t>(natoms));
  const std::vector<int> spins = moved_spins(moved, masses);
  order_ = static_cast<double>(group.size());
  const std::optional<int> top = top_axis(group);
  if (symmetry.linear) {
    kind_ = Kind::linear;
  } else if (symmetry.spherical) {
    kind_ = Kind::spherical;
  } else if (!top) {
    kind_ = Kind::asymmetric;
  } else {
    kind_ = *top == 0 ? Kind::prolate : Kind::oblate;
  }
  std::optional<std::array<double, 3>> reference;
  for (const SymmetryRotation& r : group) {
    const Term term = term_of(r, spin_character(r, moved, spins), reference);
    if (term.turn < angle_slack && std::fabs(term.spin) > largest_spin_states) {
      throw Error("the moved nuclei have more spin states than a weight can hold exactly");
    }
    terms_.push_back(term);
  }
}

LevelWeights::Term LevelWeights::term_of(const SymmetryRotation& r, double spin,
                                         std::optional<std::array<double, 3>>& reference) const {
  Term term;
  term.spin = spin;
  double axis[3];
  rotation_axis(r, term.turn, axis);
  if (term.turn < angle_slack) {
    return term;
  }
  switch (kind_) {
    case Kind::uniform:
      break;
    case Kind::linear:
      term.type = Type::across;
      break;
    case Kind::spherical:
      term.type = Type::axial;
      term.angle = term.turn;
      break;
    case Kind::asymmetric: {
      const int along = nearest_principal(axis);
      term.type = along == 0 ? Type::c2_a : along == 1 ? Type::c2_b : Type::c2_c;
      break;
    }
    case Kind::prolate:
    case Kind::oblate: {
      const bool prolate = kind_ == Kind::prolate;
      if (std::fabs(axis[prolate ? 0 : 2]) > 1 - parallel_slack) {
        term.type = Type::axial;
        term.angle = term.turn;
        break;
      }
      // The first C2 across the top's axis is the reference of the others.
      term.type = Type::across;
      if (!reference) {
        reference = std::array<double, 3>{axis[0], axis[1], axis[2]};
      }
      term.angle = angle_across(axis, *reference, prolate);
      break;
    }
  }
  return term;
}

double LevelWeights::of(std::int32_t j, std::int32_t ka, std::int32_t kc) const {
  if (kind_ == Kind::uniform) {
    return 1.0;
  }
  double sum = 0;
  for (const Term& t : terms_) {
    double chi = 1;
    switch (t.type) {
      case Type::identity:
        // A spherical top's J carries 2J + 1 levels, each a share of them.
        chi = 1;
        break;
      case Type::c2_a:
        chi = sign(ka);
        break;
      case Type::c2_b:
        chi = sign(ka + kc);
        break;
      case Type::c2_c:
        chi = sign(kc);
        break;
      case Type::axial:
        if (kind_ == Kind::spherical) {
          // The character of D^J, shared among its 2J + 1 levels.
          const double half = t.angle / 2;
          chi = std::sin((2 * j + 1) * half) / std::sin(half) / (2 * j + 1);
        } else {
          const std::int32_t k = kind_ == Kind::prolate ? ka : kc;
          chi = std::cos(k * t.angle);
        }
        break;
      case Type::across:
        if (kind_ == Kind::linear) {
          chi = sign(j);
        } else {
          // The member's Wang character about the reference C2, turned to
          // this one: +-cos(2 K theta).
          const std::int32_t k = kind_ == Kind::prolate ? ka : kc;
          const double p = kind_ == Kind::prolate ? sign(ka + kc) : sign(ka);
          chi = p * std::cos(2 * k * t.angle);
        }
        break;
    }
    sum += chi * t.spin;
  }
  const double g = sum / order_;
  // The sum is an integer or a half, up to rounding.
  const double rounded = std::round(2 * g) / 2;
  return std::fabs(g - rounded) < 1e-6 ? rounded : g;
}

double LevelWeights::twisted_bound(double largest_x) const {
  if (kind_ == Kind::uniform) {
    return 0.0;
  }
  const double identity = terms_.front().spin;
  double sum = 0;
  for (std::size_t i = 1; i < terms_.size(); ++i) {
    const double theta = terms_[i].turn;
    sum += std::fabs(terms_[i].spin / identity) * 1e3 * std::exp(-theta * theta / (4 * largest_x));
  }
  return sum;
}

std::int64_t LevelWeights::common_divisor() const {
  if (kind_ == Kind::uniform) {
    return 1;
  }
  // The weights repeat in J and K with the orders of the group's rotations
  // (K mod n, J mod 2): the levels up to this J show every one of them for
  // any axis of order up to 30.
  constexpr std::int32_t enough_j = 64;
  std::int64_t divisor = 0;
  for (std::int32_t j = 0; j <= enough_j; ++j) {
    for (std::int32_t i = 0; i < (kind_ == Kind::linear ? 1 : 2 * j + 1); ++i) {
      const std::int32_t ka = kind_ == Kind::linear ? 0 : (i + 1) / 2;
      const std::int32_t kc = kind_ == Kind::linear ? 0 : j - i / 2;
      const double g = of(j, ka, kc);
      if (g == 0) {
        continue;
      }
      if (g != std::floor(g) || g > 9e15) {
        return 1;
      }
      divisor = std::gcd(divisor, static_cast<std::int64_t>(g));
    }
  }
  return divisor > 0 ? divisor : 1;
}

double LevelWeights::largest() const {
  return kind_ == Kind::uniform ? 1.0 : terms_.front().spin;
}

double LevelWeights::mean() const {
  return kind_ == Kind::uniform ? 1.0 : terms_.front().spin / order_;
}

}  // namespace rotor
