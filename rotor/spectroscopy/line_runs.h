// The lines of a list as they are made, a sorted run at a time, and the list
// they make sorted by frequency, handed out in parts. Internal to the
// library.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "rotor/io/temp_file.h"
#include "rotor/spectral_line.h"
#include "rotor/worker_pool.h"

namespace rotor::detail {

class PoolLease;

// What a line of the list keeps until it is written: what its place in the
// order, the cut and its catalog line need. The levels are packed into one
// number that orders as their labels do, J Ka Kc of the upper level, then
// of the lower; GUP and the dipole's axis follow from them.
struct LineRecord {
  double frequency = 0;  // MHz
  double lgint = 0;
  double elo = 0;  // cm-1
  std::uint64_t levels = 0;
};
static_assert(sizeof(LineRecord) == 32, "a line record stays small");

// Nine bits a quantum number: 0 to 511, past the largest J a list reaches.
std::uint64_t pack_levels(const RotorLevel& upper, const RotorLevel& lower);
void unpack_levels(std::uint64_t levels, RotorLevel& upper, RotorLevel& lower);

// The order of the list: by frequency, then by the levels' labels.
inline bool line_before(const LineRecord& x, const LineRecord& y) {
  return x.frequency < y.frequency || (x.frequency == y.frequency && x.levels < y.levels);
}

// A sorted stretch of lines being merged: the next line and the end.
struct Stretch {
  const LineRecord* at;
  const LineRecord* end;
};

// The lines of the stretches at or above `cut`, merged into `out` (emptied
// first); `stretches` is used up.
void merge_stretches(std::vector<Stretch>& stretches, double cut, std::vector<LineRecord>& out);

// What is done with the lines of a part of the list, in order: on any
// thread of the call, several parts at once.
using PartWork = std::function<void(std::size_t part, const LineRecord* lines, std::size_t count)>;
// What is done once a part's work has returned, in part order, one part at
// a time.
using PartDone = std::function<void(std::size_t part)>;

// The runs of a list, each sorted by line_before, held in memory up to a
// budget of bytes and written to a nameless temporary file past it; then
// merged into the one sorted list, which is cut into parts to be worked on
// on several threads. A line below the cut is dropped whenever the runs
// are merged or pruned, so which runs went to the file changes nothing in
// what comes out.
class LineRuns {
 public:
  explicit LineRuns(std::size_t budget);
  ~LineRuns();
  LineRuns(const LineRuns&) = delete;
  LineRuns& operator=(const LineRuns&) = delete;

  // Takes a sorted run; `cut` is the LGINT below which no line will be
  // wanted, which only grows from call to call. On one thread at a time.
  void add(std::vector<LineRecord>&& run, double cut);

  // The lines of every run at or above `cut`, merged, handed to `work` in
  // parts of about part_lines lines, on `threads` threads of `pool`, then
  // to `done` in part order. Part k starts only once `done` has had part
  // k - 2 threads, so that what the parts make and hold for their turn
  // stays within a bound. The first exception of a part, by part order,
  // stops the call and is thrown.
  void merge(double cut, int threads, WorkerPool* pool, const PartWork& work,
             const PartDone& done) const;

  // Calls each(t, lines, count) for all the lines of every run, in no
  // order, on the threads t of `pool` (up to `threads`), a stretch at a
  // time: for what needs no order.
  void scan(int threads, WorkerPool* pool,
            const std::function<void(int t, const LineRecord*, std::size_t)>& each) const;

  std::size_t records() const { return records_; }

 private:
  struct Run;
  void prune(double cut);
  void spill(Run& run);
  std::vector<LineRecord> read(const Run& run, std::size_t from, std::size_t to) const;
  std::size_t lower_bound(const Run& run, const LineRecord& key) const;
  std::vector<LineRecord> part_bounds(PoolLease& lease) const;

  std::size_t budget_;        // bytes of records held in memory
  std::size_t held_ = 0;      // bytes of the runs in memory now, their room included
  std::size_t at_prune_ = 0;  // held_ after the last prune
  double pruned_at_cut_ = -INFINITY;
  std::size_t sampled_ = 0;  // bytes of the samples of runs in the file
  std::size_t records_ = 0;  // in every run, below the cut or not
  std::vector<Run> runs_;
  std::unique_ptr<TempFile> file_;
};

// Parts of about this many lines: the text of one is under the quarter MiB
// past which a block of memory is the kernel's, so that the threads making
// parts at once reuse memory rather than fault in fresh pages all together.
inline constexpr std::size_t part_lines = 2048;

}  // namespace rotor::detail
