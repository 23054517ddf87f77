#include "rotor/conformer_records.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

#include "rotor/error.h"
#include "rotor/io/temp_file.h"
#include "rotor/spectroscopy/conformer_populations.h"
#include "rotor/spectroscopy/kept_conformers.h"

namespace rotor {
namespace {

using detail::ConformerRecord;
static_assert(std::is_trivially_copyable_v<ConformerRecord>, "records are written as bytes");

// Runs merged at once. More are first merged, this many at a time, into
// longer runs of the file, so that the blocks of a merge stay within
// merge_fan_in * merge_block_records records (1.3 MB) however many frames
// there are.
constexpr std::size_t merge_fan_in = 64;
constexpr std::size_t merge_block_records = 256;

// How far ahead of the rule the slots of the records are asked for: those
// of a table larger than the caches mostly miss, and are loaded meanwhile.
constexpr std::size_t lookahead = 16;

// How many kept conformers ahead of the pass the pages of their arrays are
// faulted in: 700 kB of them, the most that is faulted in and never used.
constexpr std::size_t ranks_ahead = 8192;

constexpr std::int64_t no_frame = std::numeric_limits<std::int64_t>::max();

// Sorts records in the rule's order, the comparison inlined.
void sort_records(std::vector<ConformerRecord>& records) {
  std::sort(records.begin(), records.end(), [](const ConformerRecord& x, const ConformerRecord& y) {
    return detail::comes_before(x, y);
  });
}

// A number for each collector, and for each after its table, that no other
// has: the threads' cached buffers are told apart by it.
std::uint64_t new_collector_id() {
  static std::atomic<std::uint64_t> collectors{0};
  return ++collectors;
}

// A stretch of the scratch file holding records in the rule's order.
struct Run {
  std::uint64_t offset = 0;
  std::uint64_t count = 0;
};

void check_settings(const ConformerSettings& s) {
  if (!(s.same_constants >= 0.0 && s.same_constants < 1.0)) {
    throw Error("the relative tolerance of the constants must be from 0 to below 1, got " +
                std::to_string(s.same_constants));
  }
  if (!(s.same_energy >= 0.0) || !std::isfinite(s.same_energy)) {
    throw Error("the energy tolerance must be a finite number of kJ/mol, 0 or more");
  }
  if (s.energy_window && (!(*s.energy_window >= 0.0) || !std::isfinite(*s.energy_window))) {
    throw Error("the energy window must be a finite number of kJ/mol, 0 or more");
  }
  if (!(s.temperature > 0.0) || !std::isfinite(s.temperature)) {
    throw Error("the temperature must be a finite number of K above 0");
  }
  if (s.match) {
    for (const double m : *s.match) {
      if (!(m > 0.0) || !std::isfinite(m)) {
        throw Error("measured constants must be three finite numbers of MHz above 0");
      }
    }
  }
}

// The next record of a sorted run, which lies in memory or in the file; of
// one in the file, a block is read at a time.
class RunCursor {
 public:
  RunCursor(const ConformerRecord* begin, const ConformerRecord* end) : at_(begin), end_(end) {}
  RunCursor(const detail::TempFile& file, Run run)
      : file_(&file), offset_(run.offset), left_(run.count) {
    refill();
  }

  bool done() const { return at_ == end_; }
  const ConformerRecord& top() const { return *at_; }
  void pop() {
    if (++at_ == end_ && left_ > 0) {
      refill();
    }
  }

 private:
  void refill() {
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(left_, merge_block_records));
    block_.resize(n);
    file_->read(offset_, block_.data(), n * sizeof(ConformerRecord));
    offset_ += n * sizeof(ConformerRecord);
    left_ -= n;
    at_ = block_.data();
    end_ = at_ + n;
  }

  const detail::TempFile* file_ = nullptr;
  std::uint64_t offset_ = 0;
  std::uint64_t left_ = 0;  // records in the file past the block
  std::vector<ConformerRecord> block_;
  const ConformerRecord* at_ = nullptr;
  const ConformerRecord* end_ = nullptr;
};

// Moves the cursor at `i` of the heap down to where its next record
// belongs: none of the two below it comes before it.
void sift_down(std::vector<RunCursor*>& heap, std::size_t i) {
  const auto before = [&](std::size_t x, std::size_t y) {
    return detail::comes_before(heap[x]->top(), heap[y]->top());
  };
  for (;;) {
    const std::size_t left = 2 * i + 1;
    if (left >= heap.size()) {
      return;
    }
    const std::size_t right = left + 1;
    const std::size_t child = right < heap.size() && before(right, left) ? right : left;
    if (!before(child, i)) {
      return;
    }
    std::swap(heap[i], heap[child]);
    i = child;
  }
}

// Calls each(record) for every record of the cursors, in the rule's order:
// a heap of the cursors by their next record. The cursor on top stays
// there after one compare or two while it keeps the lowest records, as
// the runs of frames in file order do.
template <typename Each>
void merge(std::list<RunCursor>& cursors, Each each) {
  std::vector<RunCursor*> heap;
  for (RunCursor& c : cursors) {
    if (!c.done()) {
      heap.push_back(&c);
    }
  }
  for (std::size_t i = heap.size() / 2; i-- > 0;) {
    sift_down(heap, i);
  }
  while (!heap.empty()) {
    RunCursor* c = heap.front();
    each(c->top());
    c->pop();
    if (c->done()) {
      heap.front() = heap.back();
      heap.pop_back();
    }
    sift_down(heap, 0);
  }
}

// Takes every record of the cursors, in the rule's order, through a ring of
// those merged but not yet taken: each is taken `lookahead` records after
// its slots were asked for.
void take_all(std::list<RunCursor>& cursors, detail::KeptConformers& kept) {
  ConformerRecord ring[lookahead];
  std::size_t merged = 0;
  merge(cursors, [&](const ConformerRecord& r) {
    ConformerRecord& at = ring[merged % lookahead];
    if (merged >= lookahead) {
      kept.take(at);
    }
    kept.prefetch(r);
    at = r;
    ++merged;
  });
  for (std::size_t i = merged > lookahead ? merged - lookahead : 0; i < merged; ++i) {
    kept.take(ring[i % lookahead]);
  }
}

// Runs `pass` on the calling thread while another of the pool faults in
// the pages of the kept conformers' arrays a little ahead of it: a search
// of all-different frames keeps every one, and the pages, first touched
// one by one in the pass, cost it more than its look-ups.
void with_pages_ahead(const detail::KeptConformers& kept, WorkerPool* pool, int threads,
                      const std::function<void()>& pass) {
  if (pool == nullptr || threads < 2 || pool->reserve(2) < 2) {
    pass();
    return;
  }
  std::atomic<bool> done{false};
  std::exception_ptr failure;
  pool->run(2, [&](int t) {
    if (t == 0) {
      try {
        pass();
      } catch (...) {
        failure = std::current_exception();
      }
      done.store(true, std::memory_order_release);
      return;
    }
    std::size_t faulted = 0;
    while (!done.load(std::memory_order_acquire)) {
      const std::size_t want = kept.kept() + ranks_ahead;
      if (want > faulted + ranks_ahead / 2) {
        kept.fault_in_ranks(faulted, want);
        faulted = want;
      } else {
        std::this_thread::yield();
      }
    }
  });
  if (failure) {
    std::rethrow_exception(failure);
  }
}

}  // namespace

struct ConformerRecords::State {
  State(const ConformerSettings& s, std::size_t run)
      : settings(s), cells(s.same_constants), run_records(std::max<std::size_t>(run, 1)) {}

  std::vector<ConformerRecord>& own_buffer();
  void spill(std::vector<ConformerRecord>& buffer);
  void note_energy(const ConformerRecord& r);
  void check_energies() const;
  void sort_buffers(WorkerPool* pool, int threads);
  void shorten_runs();

  ConformerSettings settings;
  detail::ConformerCells cells;
  std::size_t run_records;
  std::uint64_t id = 0;  // told apart from every other collector, as threads cache their buffer's
  std::mutex mutex;      // for buffers, file and runs
  // One for each thread that added, filled up to run_records.
  std::list<std::vector<ConformerRecord>> buffers;
  std::unique_ptr<detail::TempFile> file;  // made at the first spill
  std::vector<Run> runs;
  std::atomic<bool> any_energy{false};
  std::atomic<std::int64_t> first_without{no_frame};  // from 0, in file order
};

std::vector<ConformerRecord>& ConformerRecords::State::own_buffer() {
  // The buffer this thread last appended to, and whose it is.
  thread_local std::uint64_t owner = 0;
  thread_local std::vector<ConformerRecord>* buffer = nullptr;
  if (owner != id) {
    const std::lock_guard<std::mutex> lock(mutex);
    buffer = &buffers.emplace_back();
    buffer->reserve(run_records);
    owner = id;
  }
  return *buffer;
}

// Sorts a full buffer, on the thread that filled it, and writes it out as a
// run.
void ConformerRecords::State::spill(std::vector<ConformerRecord>& buffer) {
  sort_records(buffer);
  detail::TempFile* to = nullptr;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    if (!file) {
      file = std::make_unique<detail::TempFile>();
    }
    to = file.get();
  }
  const Run run{to->append(buffer.data(), buffer.size() * sizeof(ConformerRecord)), buffer.size()};
  {
    const std::lock_guard<std::mutex> lock(mutex);
    runs.push_back(run);
  }
  buffer.clear();
}

// Whether any frame has an energy, and the first in file order without one,
// for the error of mixed frames. Each thread reads before it writes, so
// that the frames after the first leave the shared line alone.
void ConformerRecords::State::note_energy(const ConformerRecord& r) {
  if (r.has_energy) {
    if (!any_energy.load(std::memory_order_relaxed)) {
      any_energy.store(true, std::memory_order_relaxed);
    }
    return;
  }
  std::int64_t first = first_without.load(std::memory_order_relaxed);
  while (r.index < first &&
         !first_without.compare_exchange_weak(first, r.index, std::memory_order_relaxed)) {
  }
}

void ConformerRecords::State::check_energies() const {
  const std::int64_t first = first_without.load();
  const bool any = any_energy.load();
  if (first == no_frame || (!any && !settings.energy_window)) {
    return;
  }
  throw Error("frame " + std::to_string(first + 1) + " has no energy in its title" +
              (any ? ", while other frames have one" : ", which the energy window needs"));
}

// The buffers left at the end, sorted on the pool's threads.
void ConformerRecords::State::sort_buffers(WorkerPool* pool, int threads) {
  std::vector<std::vector<ConformerRecord>*> left;
  for (std::vector<ConformerRecord>& b : buffers) {
    if (b.size() > 1) {
      left.push_back(&b);
    }
  }
  std::atomic<std::size_t> next{0};
  const auto job = [&](int) {
    for (std::size_t i; (i = next.fetch_add(1)) < left.size();) {
      sort_records(*left[i]);
    }
  };
  const int count = pool != nullptr && left.size() > 1
                        ? std::min(pool->reserve(threads), static_cast<int>(left.size()))
                        : 1;
  if (count > 1) {
    pool->run(count, job);
  } else {
    job(0);
  }
}

// Merges the runs of the file, merge_fan_in at a time, into longer ones at
// its end until no more than merge_fan_in are left.
void ConformerRecords::State::shorten_runs() {
  std::vector<ConformerRecord> out;
  std::size_t first = 0;
  while (runs.size() - first > merge_fan_in) {
    std::list<RunCursor> cursors;
    Run merged{file->size(), 0};
    for (std::size_t r = first; r < first + merge_fan_in; ++r) {
      cursors.emplace_back(*file, runs[r]);
      merged.count += runs[r].count;
    }
    first += merge_fan_in;
    // One thread appends now, so the blocks follow each other in the file.
    merge(cursors, [&](const ConformerRecord& r) {
      out.push_back(r);
      if (out.size() == merge_block_records) {
        file->append(out.data(), out.size() * sizeof(ConformerRecord));
        out.clear();
      }
    });
    file->append(out.data(), out.size() * sizeof(ConformerRecord));
    out.clear();
    runs.push_back(merged);
  }
  runs.erase(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(first));
}

ConformerRecords::ConformerRecords(const ConformerSettings& settings, std::size_t run_records) {
  check_settings(settings);
  state_ = std::make_unique<State>(settings, run_records);
  state_->id = new_collector_id();
}

ConformerRecords::~ConformerRecords() = default;

void ConformerRecords::add(const FrameView& frame) {
  add(conformer_frame(frame, frame.index, frame.threads, frame.pool));
}

void ConformerRecords::add(const ConformerFrame& record) {
  State& s = *state_;
  const ConformerRecord r = s.cells.record(record);
  s.note_energy(r);
  std::vector<ConformerRecord>& buffer = s.own_buffer();
  buffer.push_back(r);
  if (buffer.size() >= s.run_records) {
    s.spill(buffer);
  }
}

std::size_t ConformerRecords::spilled_runs() const {
  const std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->runs.size();
}

std::vector<Conformer> ConformerRecords::table(WorkerPool* pool, int threads) {
  State& s = *state_;
  s.check_energies();
  s.sort_buffers(pool, threads);

  if (s.file) {
    s.shorten_runs();
  }
  std::list<RunCursor> cursors;
  for (const Run& run : s.runs) {
    cursors.emplace_back(*s.file, run);
  }
  for (const std::vector<ConformerRecord>& b : s.buffers) {
    cursors.emplace_back(b.data(), b.data() + b.size());
  }
  std::size_t records = 0;
  for (const Run& run : s.runs) {
    records += static_cast<std::size_t>(run.count);
  }
  for (const std::vector<ConformerRecord>& b : s.buffers) {
    records += b.size();
  }
  detail::KeptConformers kept(s.settings, records);
  with_pages_ahead(kept, pool, threads, [&] { take_all(cursors, kept); });
  std::vector<Conformer> rows = kept.rows(pool, threads);
  // The records are spent: the buffers and the file go now, before the rows
  // are printed.
  cursors.clear();
  s.buffers.clear();
  s.runs.clear();
  s.file.reset();
  s.id = new_collector_id();
  detail::finish_conformers(rows, s.settings);
  return rows;
}

}  // namespace rotor
