// The rigid-rotor line list made on the threads of a pool, J by J, and held
// sorted until it is read out. Internal to the library.
#pragma once

#include <cmath>
#include <memory>

#include "rotor/spectral_line.h"
#include "rotor/spectroscopy/line_runs.h"
#include "rotor/spectrum.h"

namespace rotor::detail {

// A list made and sorted, not yet read out: its lines as runs of records,
// the cut below which a line is not in it, and what turns a record back
// into the line.
class SortedList {
 public:
  SortedList(std::size_t budget, const LevelWeights& weights) : runs_(budget), weights_(weights) {}

  LineRuns& runs() { return runs_; }
  const LineRuns& runs() const { return runs_; }

  // GUP, (2J' + 1) g', undivided.
  std::int64_t gup(const RotorLevel& upper) const {
    return static_cast<std::int64_t>(
        std::round((2 * upper.j + 1) * weights_.of(upper.j, upper.ka, upper.kc)));
  }
  SpectralLine line(const LineRecord& record) const;

  double cut = -INFINITY;  // LGINT: lines below it are not in the list

 private:
  LineRuns runs_;
  LevelWeights weights_;
};

// The list of rigid_rotor_spectrum, its options and constants checked
// there, made on options.threads threads and sorted, not yet read out.
std::unique_ptr<SortedList> sorted_list(const double* abc, const SpectrumOptions& options,
                                        SpectrumEnd& end);

}  // namespace rotor::detail
