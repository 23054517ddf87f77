#include "rotor/spectroscopy/line_runs.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

#include "rotor/threads/jobs.h"

namespace rotor::detail {
namespace {

// A run keeps every this many-th record in memory, so that a place in a run
// that went to the file is found with one read of this many records.
constexpr std::size_t sample_every = 32;
// A run that went to the file is read back this many records at a time
// when every line is wanted.
constexpr std::size_t scan_records = 1 << 12;

constexpr int level_bits = 9;
constexpr std::uint64_t level_mask = (std::uint64_t{1} << level_bits) - 1;

std::uint64_t pack_one(const RotorLevel& l) {
  return (static_cast<std::uint64_t>(l.j) << (2 * level_bits)) |
         (static_cast<std::uint64_t>(l.ka) << level_bits) | static_cast<std::uint64_t>(l.kc);
}

RotorLevel unpack_one(std::uint64_t x) {
  return {static_cast<std::int32_t>((x >> (2 * level_bits)) & level_mask),
          static_cast<std::int32_t>((x >> level_bits) & level_mask),
          static_cast<std::int32_t>(x & level_mask)};
}

// A run that lost lines keeps its room unless more than an eighth of it
// is left empty; the room counts with the records held. Moved to an exact
// fit whenever it lost one, each such run was copied to fresh memory at
// every prune: a tenth of the page faults of a list, and a tenth of the
// peak memory of a long one on a small budget.
void fit(std::vector<LineRecord>& records) {
  if ((records.capacity() - records.size()) * 8 > records.capacity()) {
    records.shrink_to_fit();
  }
}

std::size_t bytes_of(const std::vector<LineRecord>& records) {
  return records.capacity() * sizeof(LineRecord);
}

}  // namespace

void merge_stretches(std::vector<Stretch>& stretches, double cut, std::vector<LineRecord>& out) {
  out.clear();
  // A heap of the stretches by their next line, the first on top.
  const auto later = [](const Stretch& x, const Stretch& y) { return line_before(*y.at, *x.at); };
  std::make_heap(stretches.begin(), stretches.end(), later);
  while (!stretches.empty()) {
    std::pop_heap(stretches.begin(), stretches.end(), later);
    Stretch& c = stretches.back();
    if (c.at->lgint >= cut) {
      out.push_back(*c.at);
    }
    if (++c.at == c.end) {
      stretches.pop_back();
    } else {
      std::push_heap(stretches.begin(), stretches.end(), later);
    }
  }
}

std::uint64_t pack_levels(const RotorLevel& upper, const RotorLevel& lower) {
  return (pack_one(upper) << (3 * level_bits)) | pack_one(lower);
}

void unpack_levels(std::uint64_t levels, RotorLevel& upper, RotorLevel& lower) {
  upper = unpack_one(levels >> (3 * level_bits));
  lower = unpack_one(levels);
}

struct LineRuns::Run {
  std::vector<LineRecord> records;  // none once the run is in the file
  std::vector<LineRecord> samples;  // records[k * sample_every], once in the file
  std::uint64_t offset = 0;         // where the file holds it
  std::size_t size = 0;
  bool spilled = false;

  void sample(const LineRecord* lines) {
    samples.clear();
    for (std::size_t k = 0; k < size; k += sample_every) {
      samples.push_back(lines[k]);
    }
  }
};

LineRuns::LineRuns(std::size_t budget) : budget_(budget) {}
LineRuns::~LineRuns() = default;

void LineRuns::prune(double cut) {
  // Under the cut of the last prune, nothing is left to drop.
  if (cut <= pruned_at_cut_) {
    at_prune_ = held_;
    return;
  }
  held_ = 0;
  for (Run& run : runs_) {
    if (run.spilled) {
      continue;
    }
    records_ -= run.size;
    std::erase_if(run.records, [cut](const LineRecord& l) { return l.lgint < cut; });
    fit(run.records);
    run.size = run.records.size();
    records_ += run.size;
    held_ += bytes_of(run.records);
  }
  at_prune_ = held_;
  pruned_at_cut_ = cut;
}

// A run in the file keeps a sample of its records in memory, counted with
// the records held, to find its places in it.
void LineRuns::spill(Run& run) {
  if (!file_) {
    file_ = std::make_unique<TempFile>();
  }
  run.sample(run.records.data());
  sampled_ += run.samples.size() * sizeof(LineRecord);
  run.offset = file_->append(run.records.data(), run.size * sizeof(LineRecord));
  run.spilled = true;
  std::vector<LineRecord>().swap(run.records);
}

void LineRuns::add(std::vector<LineRecord>&& lines, double cut) {
  Run run;
  run.records = std::move(lines);
  const std::size_t bytes = bytes_of(run.records);
  // Lines below the cut of the list so far never come back, since it only
  // rises: the runs in memory drop them whenever they have doubled, and
  // before any run goes to the file.
  if (held_ + sampled_ + bytes > budget_ ||
      held_ + bytes >= 2 * at_prune_ + (std::size_t{1} << 20)) {
    std::erase_if(run.records, [cut](const LineRecord& l) { return l.lgint < cut; });
    prune(cut);
  }
  run.size = run.records.size();
  if (run.size == 0) {
    return;
  }
  fit(run.records);
  records_ += run.size;
  if (held_ + sampled_ + bytes_of(run.records) > budget_) {
    spill(run);
  } else {
    held_ += bytes_of(run.records);
  }
  runs_.push_back(std::move(run));
}

std::vector<LineRecord> LineRuns::read(const Run& run, std::size_t from, std::size_t to) const {
  std::vector<LineRecord> out(to - from);
  file_->read(run.offset + from * sizeof(LineRecord), out.data(), out.size() * sizeof(LineRecord));
  return out;
}

std::size_t LineRuns::lower_bound(const Run& run, const LineRecord& key) const {
  if (!run.spilled) {
    return static_cast<std::size_t>(
        std::lower_bound(run.records.begin(), run.records.end(), key, line_before) -
        run.records.begin());
  }
  // samples[s] is the first not before the key: the place is after the
  // sample before it and at most at samples[s].
  const auto s = static_cast<std::size_t>(
      std::lower_bound(run.samples.begin(), run.samples.end(), key, line_before) -
      run.samples.begin());
  if (s == 0) {
    return 0;
  }
  const std::size_t from = (s - 1) * sample_every + 1;
  const std::size_t to = std::min(run.size, s * sample_every);
  const std::vector<LineRecord> block = read(run, from, to);
  return from + static_cast<std::size_t>(
                    std::lower_bound(block.begin(), block.end(), key, line_before) - block.begin());
}

void LineRuns::scan(int threads, WorkerPool* pool,
                    const std::function<void(int, const LineRecord*, std::size_t)>& each) const {
  PoolLease lease(pool, threads);
  Failures failures(lease.threads());
  std::atomic<std::size_t> next{0};
  on_all_threads(lease, failures, [&](int t) {
    for (std::size_t r; (r = next.fetch_add(1)) < runs_.size();) {
      const Run& run = runs_[r];
      if (!run.spilled) {
        each(t, run.records.data(), run.size);
        continue;
      }
      for (std::size_t from = 0; from < run.size; from += scan_records) {
        const std::vector<LineRecord> block =
            read(run, from, std::min(run.size, from + scan_records));
        each(t, block.data(), block.size());
      }
    }
  });
}

namespace {

// The parts a merge hands out, and the first failure among them.
struct PartQueue {
  std::mutex mutex;
  std::condition_variable turn;
  std::size_t parts = 0;
  std::size_t window = 0;
  std::size_t next = 0;  // the next part to take
  std::size_t done = 0;  // parts before this have been given to `done`
  std::vector<char> finished;
  bool stop = false;
  std::size_t failed_part = 0;
  std::exception_ptr error;

  void fail(std::size_t part, std::exception_ptr e) {
    if (!error || part < failed_part) {
      error = std::move(e);
      failed_part = part;
    }
    stop = true;
    turn.notify_all();
  }
};

// `values` in order, from stretches each in order that end at `ends`:
// neighbours merged a pair at a time, a pass over the values for every
// doubling of the stretches, rather than sorted afresh.
void merge_in_order(std::vector<double>& values, std::vector<std::size_t> ends) {
  std::vector<double> merged(values.size());
  while (ends.size() > 1) {
    std::vector<std::size_t> joined;
    std::size_t from = 0;
    for (std::size_t s = 0; s < ends.size(); s += 2) {
      const std::size_t middle = ends[s];
      const std::size_t to = s + 1 < ends.size() ? ends[s + 1] : middle;
      const auto at = [&](std::size_t k) {
        return values.begin() + static_cast<std::ptrdiff_t>(k);
      };
      std::merge(at(from), at(middle), at(middle), at(to),
                 merged.begin() + static_cast<std::ptrdiff_t>(from));
      joined.push_back(to);
      from = to;
    }
    values.swap(merged);
    ends = std::move(joined);
  }
}

}  // namespace

// The parts are bounded by every few samples of all the runs, so each
// holds about part_lines lines, wherever the runs crowd. A bound is a
// frequency: a part takes the lines from one bound up to the next. The
// samples are read on the threads, a run each, since a sample of every
// 32nd record of a list in memory is a miss of the cache each; and the
// frequencies alone merge in a fraction of the time of whole records,
// each run's in order already.
std::vector<LineRecord> LineRuns::part_bounds(PoolLease& lease) const {
  std::vector<std::size_t> first(runs_.size() + 1, 0);
  for (std::size_t r = 0; r < runs_.size(); ++r) {
    first[r + 1] = first[r] + (runs_[r].size + sample_every - 1) / sample_every;
  }
  std::vector<double> samples(first.back());
  for_each_task(lease, runs_.size(), [&](int, std::size_t r) {
    const Run& run = runs_[r];
    double* into = samples.data() + first[r];
    for (std::size_t k = 0; k < run.size; k += sample_every) {
      *into++ = run.spilled ? run.samples[k / sample_every].frequency : run.records[k].frequency;
    }
  });
  merge_in_order(samples, std::vector<std::size_t>(first.begin() + 1, first.end()));
  std::vector<LineRecord> bounds;
  for (std::size_t k = part_lines / sample_every; k < samples.size();
       k += part_lines / sample_every) {
    LineRecord bound;  // before every line of its frequency
    bound.frequency = samples[k];
    bounds.push_back(bound);
  }
  return bounds;
}

void LineRuns::merge(double cut, int threads, WorkerPool* pool, const PartWork& work,
                     const PartDone& done) const {
  PoolLease lease(pool, threads);
  const std::vector<LineRecord> bounds = part_bounds(lease);
  PartQueue q;
  q.parts = runs_.empty() ? 0 : bounds.size() + 1;
  q.window = 2 * static_cast<std::size_t>(lease.threads());
  q.finished.assign(q.parts, 0);
  const auto part_of = [&](std::size_t k, std::vector<std::vector<LineRecord>>& read_back,
                           std::vector<LineRecord>& out) {
    std::vector<Stretch> cursors;
    read_back.resize(runs_.size());
    for (std::size_t r = 0; r < runs_.size(); ++r) {
      const Run& run = runs_[r];
      const std::size_t from = k == 0 ? 0 : lower_bound(run, bounds[k - 1]);
      const std::size_t to = k + 1 == q.parts ? run.size : lower_bound(run, bounds[k]);
      if (from >= to) {
        continue;
      }
      if (run.spilled) {
        read_back[r] = read(run, from, to);
        cursors.push_back({read_back[r].data(), read_back[r].data() + (to - from)});
      } else {
        cursors.push_back({run.records.data() + from, run.records.data() + to});
      }
    }
    merge_stretches(cursors, cut, out);
  };
  lease.share([&](int) {
    std::vector<std::vector<LineRecord>> read_back;
    std::vector<LineRecord> out;
    for (;;) {
      std::size_t k = 0;
      {
        std::unique_lock<std::mutex> lock(q.mutex);
        q.turn.wait(lock,
                    [&] { return q.stop || q.next >= q.parts || q.next < q.done + q.window; });
        if (q.stop || q.next >= q.parts) {
          return;
        }
        k = q.next++;
      }
      try {
        part_of(k, read_back, out);
        work(k, out.data(), out.size());
      } catch (...) {
        const std::lock_guard<std::mutex> lock(q.mutex);
        q.fail(k, std::current_exception());
        return;
      }
      const std::lock_guard<std::mutex> lock(q.mutex);
      q.finished[k] = 1;
      // Whoever finishes the first part not yet done hands it, and the
      // finished ones after it, to `done`.
      while (!q.stop && q.done < q.parts && q.finished[q.done] != 0) {
        try {
          done(q.done);
        } catch (...) {
          q.fail(q.done, std::current_exception());
          return;
        }
        ++q.done;
      }
      q.turn.notify_all();
    }
  });
  if (q.error) {
    std::rethrow_exception(q.error);
  }
}

}  // namespace rotor::detail
