// rotor: the records of an ensemble's frames, gathered on the threads that
// read them in memory that does not grow with the frames, and the table of
// the unique conformers made from them.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "rotor/conformers.h"
#include "rotor/read_frames.h"
#include "rotor/worker_pool.h"

namespace rotor {

// The records a thread holds before it sorts them into a run of the
// scratch file: 4096 of 80 bytes, 320 KiB a thread.
inline constexpr std::size_t conformer_run_records = 4096;

// Gathers the records of frames worked on at once, on any threads, for the
// table at the end. The rule takes the frames in energy order, known only
// when all are read, so each thread sorts its records a run at a time and
// writes the runs to a nameless file in $TMPDIR; the table merges them and
// holds only the unique conformers. Memory: a run a thread, and a block of
// each run being merged (no more than 64 runs are merged at once).
class ConformerRecords {
 public:
  // `run_records`, 1 or more, is for tests that spill small ensembles.
  // Throws Error for settings out of range.
  explicit ConformerRecords(const ConformerSettings& settings,
                            std::size_t run_records = conformer_run_records);
  ConformerRecords(const ConformerRecords&) = delete;
  ConformerRecords& operator=(const ConformerRecords&) = delete;
  ~ConformerRecords();

  // The frame's record, made on the caller's thread; safe to call at once
  // from several threads. Throws Error when the scratch file fails.
  void add(const FrameView& frame);
  void add(const ConformerFrame& record);

  // The runs written to the scratch file so far.
  std::size_t spilled_runs() const;

  // The table, as conformer_table makes it, of the records added so far,
  // which the collector then no longer holds; not while add runs. The last
  // runs are sorted on up to `threads` threads of `pool`, when there is one.
  std::vector<Conformer> table(WorkerPool* pool = nullptr, int threads = 1);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace rotor
