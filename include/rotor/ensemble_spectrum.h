// rotor: one line list for the unique conformers of an ensemble, each
// conformer's lines weighted by its population.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rotor/conformers.h"
#include "rotor/molecule_spectrum.h"
#include "rotor/read_frames.h"
#include "rotor/spectral_line.h"

namespace rotor {

// A conformer of the list: the frame it was first found in (from 1), its
// rank (from 1, in energy), population (a fraction) and energy above the
// lowest (kJ/mol).
struct EnsembleConformer {
  std::int64_t frame = 0;
  std::int32_t rank = 0;
  double population = 0;
  double delta_energy = 0;
};

// A line of the list: its conformer's line, LGINT plus log10 of the
// conformer's population, with what its catalog line needs.
struct EnsembleLine {
  SpectralLine line;
  std::int32_t rank = 0;
  std::int64_t divisor = 1;
  bool linear = false;
};

struct EnsembleSpectrum {
  std::vector<EnsembleConformer> conformers;  // by rank
  // In frequency order (by rank where two fall together), within the
  // dynamic range of the strongest of all.
  std::vector<EnsembleLine> lines;
  std::int32_t tag = 0;
  // The conformers ranked past catalog_j_max, left out, and the frame of
  // the first of them.
  std::int64_t left_out = 0;
  std::int64_t first_left_out = 0;
};

// What each conformer's list made of it, for its notes and warnings.
using ConformerList = std::function<void(std::int32_t rank, const MoleculeSpectrum& list)>;

// Reads the file at `path` twice: for the table of its conformers as
// read_conformers makes it, at settings.temperature, then for the
// geometries of those kept (within the energy window, ranked up to
// catalog_j_max), whose lists molecule_spectrum makes with `geometry`,
// `options` and `list`. Throws Error when a frame has no energy: the
// populations need them.
EnsembleSpectrum ensemble_spectrum(const std::string& path, const FrameOptions& frames,
                                   const ConformerSettings& settings,
                                   const GeometrySettings& geometry, const SpectrumOptions& options,
                                   const ListSettings& list, const ConformerList& each = {});

}  // namespace rotor
