// rotor: the outputs of quantum-chemistry programs (Gaussian logs and
// formatted checkpoints, ORCA outputs and Hessian files, xtb's Hessian),
// read as frames: geometry, masses, dipole, energy and Hessian.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rotor/frame.h"

namespace rotor {

// The layouts a geometry can come in. `xyz` is the XYZ readers' (frames.h,
// xyz.h), not read here: detect_format gives it for anything it does not
// recognise as one of the others.
enum class QcFormat {
  xyz,
  gaussian,    // a Gaussian log (.log, .out)
  fchk,        // a Gaussian formatted checkpoint (also Q-Chem's)
  orca,        // an ORCA output (.out)
  orca_hess,   // an ORCA Hessian file (.hess)
  xtb_hessian  // xtb's `hessian` file: the Hessian alone
};

// The format of a name: "xyz", "gaussian", "fchk", "orca", "orca-hess" or
// "xtb-hessian", exactly; nullopt for anything else.
std::optional<QcFormat> parse_qc_format(std::string_view name);

// The name parse_qc_format takes for `format`.
const char* qc_format_name(QcFormat format);

// The format of a file from its first bytes (4 KiB are enough), by what
// each program writes first: Gaussian's "Entering Gaussian System" or
// copyright lines, ORCA's banner, a formatted checkpoint's "Number of
// atoms" on its third line, "$orca_hessian_file", and xtb's "$hessian" as
// the first line. Anything else is QcFormat::xyz.
QcFormat detect_format(std::string_view first_bytes);

// One geometry of an output and what the output gives with it, in storage
// of its own. Geometry, dipole and Hessian are all along the same axes,
// those of `positions`: where a program prints them in different
// orientations, the reader turns them into one (see read_qc_output).
struct QcFrame {
  // Atomic numbers, one per atom.
  std::vector<std::uint8_t> elements;
  // Masses in u: the mass an XYZ frame gives each element (its most
  // abundant isotope, as symbol_mass gives the symbol), whatever the file
  // says.
  std::vector<double> masses;
  // Positions in angstrom, three per atom, row-major.
  std::vector<double> positions;
  // The masses the file itself gives, in u, one per atom; empty where it
  // gives none (Gaussian logs, xtb's Hessian, a Q-Chem checkpoint).
  std::vector<double> file_masses;
  // The Cartesian Hessian in hartree/bohr^2, (3 natoms) x (3 natoms),
  // row-major and symmetric; empty where the file gives none.
  std::vector<double> hessian;
  // The dipole moment in debye.
  std::optional<std::array<double, 3>> dipole;
  // The total energy in hartree.
  std::optional<double> energy;
  // The line where the geometry starts (its heading), from 1; for xtb's
  // Hessian, which has no geometry, the line of `$hessian`.
  std::int64_t line = 0;

  // The atoms: those of the geometry, or for a Hessian alone (xtb's) a
  // third of its dimension.
  std::int32_t natoms() const;
  // The rotor::Frame view of this frame; it views these arrays, so it is
  // valid as long as this frame is and is not changed. Without a geometry,
  // masses, positions and elements are empty.
  Frame frame() const;
};

// Reads the output at `path` in `format` (not QcFormat::xyz) and calls
// `each` on its frames in file order: with `all_frames`, one for every
// geometry the file prints (each step of an optimisation, and the final
// geometry printed again after convergence too), each with the energy (and
// the dipole) printed after it; without, only the last. A dipole, energy
// or Hessian belongs to the geometry printed last before it, so the last
// frame carries the file's last ones. The file is read once, in blocks,
// holding only the current geometry and what goes with it.
//
// What each format gives:
// - gaussian: each `Standard orientation`, or `Input orientation` where no
//   standard one is printed (nosymm); the energy of `SCF Done`, else the
//   archive's HF=; `Dipole moment (field-independent basis, Debye)`; the
//   Hessian of the archive (after NImag=) or of `Force constants in
//   Cartesian coordinates`. Gaussian prints that Hessian in the input
//   orientation, so a frame with a Hessian has the geometry of its `Input
//   orientation` block, and its dipole, printed in the standard orientation,
//   is turned into the input one by the rotation that takes the standard
//   geometry onto the input geometry (Kabsch's least-squares fit).
// - fchk: `Current cartesian coordinates`, `Real atomic weights`, `Dipole
//   Moment`, `Total Energy`, `Cartesian Force Constants`, all in one
//   orientation.
// - orca: each `CARTESIAN COORDINATES (ANGSTROEM)`, the masses of the
//   `(A.U.)` block after it, `FINAL SINGLE POINT ENERGY`, `Total Dipole
//   Moment` (e bohr).
// - orca_hess: `$atoms` (masses, bohr), `$hessian`, `$act_energy` and
//   `$dipole_moment` where present.
// - xtb_hessian: `$hessian` alone, 3N x 3N; the frame has no geometry.
// Bohr, e bohr and the like are converted (units.h). A dipole, energy,
// masses or Hessian that the file does not give is left empty; a file with
// no geometry (but for xtb_hessian) is an error, and so is any malformed
// block: rotor::Error "FILE:LINE: what is wrong, 'text'". Frames already
// handed to `each` stay handed.
void read_qc_output(const std::string& path, QcFormat format, bool all_frames,
                    const std::function<void(const QcFrame&)>& each);

// The same for the open descriptor `fd` (read from where it stands; it
// stays the caller's), named `name` in messages.
void read_qc_output(int fd, const std::string& name, QcFormat format, bool all_frames,
                    const std::function<void(const QcFrame&)>& each);

}  // namespace rotor
