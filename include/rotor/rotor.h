// rotor: rigid-rotor rotational constants from an XYZ geometry.
//
// Plain routines over caller-owned arrays. Geometry arrays are indexed by atom:
// `coords` holds natoms rows of ndim doubles (row-major, coordinate j of atom k
// at coords[k * ndim + j], in angstrom), `masses` one double per atom in u, and
// `symbols` one character per atom. The calculations use the first three
// coordinates of each atom, so they need ndim >= 3.
//
// Bad input is reported by throwing rotor::Error, whose message is one line
// ready to be printed after the program name.
#pragma once

// Each concern has a header of its own; this one gathers them all.
#include "rotor/catalog.h"
#include "rotor/conformer_records.h"
#include "rotor/conformers.h"
#include "rotor/distortion.h"
#include "rotor/elements.h"
#include "rotor/ensemble_spectrum.h"
#include "rotor/error.h"
#include "rotor/frame.h"
#include "rotor/frame_reader.h"
#include "rotor/inertia.h"
#include "rotor/molecule.h"
#include "rotor/molecule_spectrum.h"
#include "rotor/normal_modes.h"
#include "rotor/paired_hessian.h"
#include "rotor/print.h"
#include "rotor/qc_output.h"
#include "rotor/quartic_constants.h"
#include "rotor/read_frames.h"
#include "rotor/spcat_files.h"
#include "rotor/spcat_par.h"
#include "rotor/spectral_line.h"
#include "rotor/spectroscopy.h"
#include "rotor/spectrum.h"
#include "rotor/spin_weights.h"
#include "rotor/substitution.h"
#include "rotor/symmetry.h"
#include "rotor/units.h"
#include "rotor/worker_pool.h"
#include "rotor/xyz.h"
