// rotor: a molecule given as arrays in memory rather than as a file, checked
// as the reader checks a file's atoms, and the rotational constants of
// molecules and of files' frames, as the program computes them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "rotor/frames.h"
#include "rotor/units.h"

namespace rotor {

// The mass the reader gives each symbol field: masses[k] for fields[k]. A
// field that names no nuclide throws Error "atom K: WHAT, 'FIELD'", K from 1,
// with the reader's WHAT.
void symbol_masses(const std::string_view* fields, std::int32_t natoms, double* masses);

// Throws Error "atom K: ..." for what the reader refuses in a file: a
// coordinate that is not finite or beyond max_coordinate, a mass that is
// not a finite number above 0. Throws "a molecule needs at least one atom"
// for natoms < 1. Coordinates are three per atom.
void check_atoms(const double* masses, const double* coords, std::int32_t natoms);

// The rotational constants in GHz, largest first, of natoms atoms with three
// coordinates each: the centre of mass, then calc_rotc, as the program does
// for a frame, so the bits are the program's. `threads` as calc_com takes
// it: the same bits for any.
void rotational_constants(const double* masses, const double* coords, std::int32_t natoms,
                          double* rotc, int threads = 1);

// The constants in `unit` of the first frame, or of every frame, of the file
// at `path`, read as read_frames reads it with `options`: three per frame, in
// file order. Frames are read with three coordinates per atom,
// whatever options.ndim says.
std::vector<double> read_constants(const std::string& path, const FrameOptions& options, Unit unit);

}  // namespace rotor
