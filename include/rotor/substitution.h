// rotor: substitution structures: Kraitchman's equations, from the moments of a
// parent and of one singly substituted isotopologue to the substituted
// atom's coordinates in the parent's principal axes (J. Kraitchman, Am. J.
// Phys. 21, 17 (1953); Gordy and Cook, Microwave Molecular Spectra, ch. 13).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rotor/frame.h"
#include "rotor/units.h"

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

// A row of a table of constants, as --isotopologues writes them: "parent"
// or ISOTOPE@ATOM ("13C@2": atom 2, from 1, made 13C), then A B C.
struct ConstantsRow {
  std::string label;
  double constants[3] = {0, 0, 0};  // in the table's unit; inf only as A
};

// A species of a table, checked against the parent geometry.
struct SubstitutedSpecies {
  std::string label;
  std::int32_t atom = -1;         // the substituted atom, from 0; -1 for the parent
  double mass_change = 0.0;       // u, the isotope's mass less the atom's
  double moments[3] = {0, 0, 0};  // u angstrom^2, Ia <= Ib <= Ic, 0 for an inf constant
  // GHz: how far each constant, A B C, may be from the one its row stood
  // for, half a unit of its last digit as a file gave it; 0 for a constant
  // given as a number.
  double rounding[3] = {0, 0, 0};
};

// A table checked against its parent geometry: the parent's line and the
// substituted species in table order.
struct SubstitutionTable {
  SubstitutedSpecies parent;
  std::vector<SubstitutedSpecies> species;
  bool linear = false;  // the parent's A is inf
};

// Parent constants further than this factor from those of the parent
// geometry, in any constant, are not that molecule's in that unit: a
// measured parent differs from a computed one by a few per cent.
inline constexpr double parent_constants_factor = 1.5;

// Reads a table of constants in `unit` from the file at `path`: a row a
// line, its fields separated by blanks or tabs; blank lines and lines that
// start with # are passed over. The parent geometry, natoms atoms with
// three coordinates each, gives each substituted atom's element and mass.
// A fault is Error at PATH:LINE: a NUL or other control byte; a line that
// is not a label and three constants A >= B >= C > 0; a label that names no
// atom of the geometry or no isotope of its element, or the atom's own
// isotope, or that an earlier line has; a second parent line, or none at
// all; a parent that is not asymmetric or linear, or whose constants are
// not within parent_constants_factor of the geometry's (as with the wrong
// unit); a species linear when the parent is not (or the other way round);
// no species but the parent. Memory stays bounded whatever the file holds.
SubstitutionTable read_substitution_table(const std::string& path, Unit unit, const Frame& frame);

// The same checks over rows in memory; a fault is Error at "row K", K from 1.
SubstitutionTable substitution_table(const std::vector<ConstantsRow>& rows, Unit unit,
                                     const Frame& frame);

// One species' substituted atom: the squares of |a| |b| |c| from Kraitchman's
// equations, as kraitchman gives them, and the atom's own coordinates in the
// geometry's principal axes, as principal_coordinates gives them.
struct SubstitutionCoordinates {
  std::string label;
  std::int32_t atom = -1;
  double squares[3] = {0, 0, 0};
  double geometry[3] = {0, 0, 0};
  // Angstrom: how far |a| |b| |c| may move when the constants of the parent
  // and the species move by their rounding, to first order in each.
  double uncertainty[3] = {0, 0, 0};
};

// Above this many angstrom of uncertainty, a substitution coordinate says
// little: the rounding of the constants moves it more than a bond length
// is known to.
inline constexpr double trustworthy_uncertainty = 1e-3;

// The substitution coordinates of every species of the table, in its order,
// for the parent geometry of natoms atoms (three coordinates each).
std::vector<SubstitutionCoordinates> substitution_structure(const SubstitutionTable& table,
                                                            const Frame& frame);

}  // namespace rotor
