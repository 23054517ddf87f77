// rotor: the table of a conformer ensemble: its unique conformers, their
// energies, Boltzmann populations, constants and dipoles, and how well each
// matches measured constants.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rotor/frame.h"
#include "rotor/read_frames.h"
#include "rotor/worker_pool.h"

namespace rotor {

// The temperature of the populations when none is given, in K: 25 degrees
// Celsius, the room temperature conformer searches report at.
inline constexpr double default_conformer_temperature = 298.15;
// Two frames are one conformer when each constant agrees within this
// fraction of the larger, and their energies within this many kJ/mol.
inline constexpr double default_same_constants = 1e-3;
inline constexpr double default_same_energy = 0.2;

struct ConformerSettings {
  double same_constants = default_same_constants;  // relative, from 0 to below 1
  double same_energy = default_same_energy;        // kJ/mol, 0 or more
  // Conformers more than this many kJ/mol above the lowest are left out
  // before the populations are made; nullopt: none are.
  std::optional<double> energy_window;
  double temperature = default_conformer_temperature;  // K, above 0
  // Measured A, B and C in MHz, each above 0, to match the conformers
  // against; nullopt: no matching.
  std::optional<std::array<double, 3>> match;
};

// What a frame gives the table: a record of a few numbers, never its atoms.
struct ConformerFrame {
  std::int64_t index = 0;             // the frames from 0, in file order
  std::optional<double> energy;       // hartree
  std::array<double, 3> constants{};  // A, B, C in GHz, as rotational_constants gives them
  // |mu_a|, |mu_b|, |mu_c| in debye: the frame's dipole projected on its
  // principal axes, when it has one.
  std::optional<std::array<double, 3>> dipole;
};

// The record of a frame: its constants, and its dipole on its principal
// axes (a of the smallest moment).
ConformerFrame conformer_frame(const Frame& frame, std::int64_t index, int threads = 1,
                               WorkerPool* pool = nullptr);

// One unique conformer, a row of the table.
struct Conformer {
  std::int64_t frame = 0;                       // the frame it was first found in, from 1
  std::optional<double> energy;                 // hartree
  std::optional<double> delta_energy;           // kJ/mol above the lowest
  std::optional<double> population;             // per cent
  std::array<double, 3> constants{};            // A, B, C in GHz
  double kappa = 0.0;                           // Ray's kappa
  std::optional<std::array<double, 3>> dipole;  // |mu_a|, |mu_b|, |mu_c| in debye
  std::int64_t duplicates = 0;                  // frames found to be it besides its own
  // With settings.match, in per cent of the measured constants: the RMS
  // relative deviation of A, B and C, and the same after the computed ones
  // are scaled by the one factor s = sum r / sum r^2 (r = computed /
  // measured) that minimises sum (s r - 1)^2.
  std::optional<double> rms_pct;
  std::optional<double> scaled_pct;
};

// The table of the frames' records, in any order: the unique conformers,
// in ascending energy (in file order without energies), or by rms_pct with
// settings.match. Two frames are one conformer when each of A, B and C
// agrees within same_constants (|X1 - X2| <= same_constants max(X1, X2))
// and their energies, when known, within same_energy. Since that is not
// transitive, the frames are taken in ascending energy, file order on ties,
// and each joins the first conformer kept before it that it matches, or is
// kept itself. Populations are exp(-dE / RT) over the unique conformers
// within the window, normalised, and not weighted by the duplicates.
// Throws Error for settings out of range, and for frames of which some have
// an energy and some do not (or none has one and an energy window is
// asked), naming the first frame without one. ConformerRecords
// (conformer_records.h) makes the same table from records given one at a
// time, in memory that does not grow with them.
std::vector<Conformer> conformer_table(std::vector<ConformerFrame> frames,
                                       const ConformerSettings& settings);

// The table of the frames of the file at `path`, read on the threads
// `options` gives (its all_frames, title_energy and title_dipole are set
// here), by a ConformerRecords.
std::vector<Conformer> read_conformers(const std::string& path, FrameOptions options,
                                       const ConformerSettings& settings);

}  // namespace rotor
