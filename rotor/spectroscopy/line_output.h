// A sorted list read out: what its lines add up to, and the lines handed to
// a sink, their text made on several threads. Internal to the library.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "rotor/molecule_spectrum.h"
#include "rotor/spectroscopy/line_list.h"
#include "rotor/worker_pool.h"

namespace rotor::detail {

// Lines whose GUP is above this are left out of what is read out.
inline constexpr std::int64_t any_gup = std::numeric_limits<std::int64_t>::max();

// The lines of a list within its cut whose GUP is at most `gup_limit`, and
// those above it.
struct LineCounts {
  std::int64_t lines = 0;
  double strongest = -INFINITY;  // LGINT
  std::int64_t largest_gup = 0;
  std::int64_t over = 0;                         // with a GUP above the limit
  std::int32_t over_from = spectrum_jmax_limit;  // the lowest upper J among them
};
LineCounts count_lines(const SortedList& list, std::int64_t gup_limit, int threads,
                       WorkerPool* pool);

// The lines within the cut whose GUP is at most `gup_limit`, in order, to
// `sink`: through its text() and lines() on `threads` threads when it is
// concurrent, else line by line.
void hand_out(const SortedList& list, std::int64_t gup_limit, LineSink& sink, int threads,
              WorkerPool* pool);

// The lines within the cut, in order.
std::vector<SpectralLine> all_lines(const SortedList& list, int threads, WorkerPool* pool);

// The list of rigid_rotor_spectrum: its options and constants checked, and
// none for a single atom or a spherical top.
std::unique_ptr<SortedList> checked_list(const double* abc, const SpectrumOptions& options,
                                         SpectrumEnd& end);

}  // namespace rotor::detail
