// Reading frames on several threads. The file is taken in windows of one
// chunk per thread, read with pread and indexed for newlines by all threads
// at once. Small frames are then parsed and handed to the work whole, a run
// of frames per thread; a frame larger than a window has its atom lines
// parsed by all threads straight into one set of arrays. Atom k of a frame
// is line (first atom line + k) of the file, so every message carries the
// line number one thread would give, with no serial pass over the text.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include "rotor/fail.h"
#include "rotor/line_source.h"
#include "rotor/ordered_output.h"
#include "rotor/rotor.h"
#include "rotor/worker_pool.h"
#include "rotor/xyz_reader.h"

namespace rotor {
namespace {

using detail::fail;

// Below this size one thread reads a file faster than several start up.
constexpr std::uint64_t parallel_threshold = std::uint64_t{32} << 20;

// Memory for each of the two windows, the one worked on and the one read
// meanwhile; their newline lists cost at most half as much again. It bounds
// the chunk of each thread, whatever their number.
constexpr std::size_t window_budget = std::size_t{10} << 20;

// Memory for the text the threads hold for one window before it is their
// turn to write it; past its share of this, a thread waits for its turn.
constexpr std::size_t output_budget = std::size_t{8} << 20;

// The frames listed for `bytes` of a window, at most: a frame of real
// atoms takes more bytes than this, and the lists of frames and of guessed
// frames then cost little beside the window. A window of tinier frames ends
// early.
std::size_t most_frames(std::size_t bytes) {
  constexpr std::size_t bytes_per_frame = 128;
  return std::max<std::size_t>(1, bytes / bytes_per_frame);
}

// The bytes each of `threads` threads reads at a time.
std::size_t chunk_for(int threads, std::size_t asked) {
  return std::max<std::size_t>(1,
                               std::min(asked, window_budget / static_cast<std::size_t>(threads)));
}

using detail::is_blank;
using detail::without_cr;  // lines of the window as the line source gives them

// The arrays of one frame, reused from frame to frame.
struct Arrays {
  std::vector<char> symbols;
  std::vector<double> masses;
  std::vector<double> coords;

  FrameView view(std::int64_t index) const {
    return {static_cast<std::int32_t>(symbols.size()), symbols.data(), masses.data(), coords.data(),
            index};
  }
};

// The arrays of a frame too large for a window. Left uninitialised, so that
// the threads that parse the atoms are the first to touch each page and the
// kernel supplies the pages to all of them at once.
class LargeArrays {
 public:
  std::size_t capacity() const { return capacity_; }

  // Room for `atoms`, keeping the first `kept`.
  void reserve(std::size_t atoms, std::size_t kept, std::int32_t ndim) {
    if (atoms <= capacity_) {
      return;
    }
    const auto stride = static_cast<std::size_t>(ndim);
    replace(symbols_, atoms, kept);
    replace(masses_, atoms, kept);
    replace(coords_, atoms * stride, kept * stride);
    capacity_ = atoms;
  }

  char* symbols() { return symbols_.get(); }
  double* masses() { return masses_.get(); }
  double* coords() { return coords_.get(); }

 private:
  template <typename T>
  static void replace(std::unique_ptr<T[]>& array, std::size_t size, std::size_t kept) {
    std::unique_ptr<T[]> bigger(new T[size]);  // default-initialised: untouched
    detail::advise_huge_pages(bigger.get(), size * sizeof(T));
    if (kept > 0) {
      std::memcpy(bigger.get(), array.get(), kept * sizeof(T));
    }
    array = std::move(bigger);
  }

  std::unique_ptr<char[]> symbols_;
  std::unique_ptr<double[]> masses_;
  std::unique_ptr<double[]> coords_;
  std::size_t capacity_ = 0;
};

// The first failure of one thread, by the line of the input it is about.
struct Failure {
  std::int64_t line = 0;  // 0: none
  std::exception_ptr error;

  void keep(std::int64_t at, std::exception_ptr e) {
    if (line == 0 || at < line) {
      line = at;
      error = std::move(e);
    }
  }
};

[[noreturn]] void rethrow_first(const std::vector<Failure>& failures) {
  const Failure* first = nullptr;
  for (const Failure& f : failures) {
    if (f.line != 0 && (first == nullptr || f.line < first->line)) {
      first = &f;
    }
  }
  std::rethrow_exception(first->error);
}

void clear(std::vector<Failure>& failures) {
  std::fill(failures.begin(), failures.end(), Failure{});
}

bool any_failure(const std::vector<Failure>& failures) {
  return std::any_of(failures.begin(), failures.end(),
                     [](const Failure& f) { return f.line != 0; });
}

// A stretch of the file in memory, read by all threads, each of which also
// lists the newlines of its own chunk.
class Window {
 public:
  // Each of `threads` chunks is `chunk_bytes` long: small enough that the
  // window stays far below the atom arrays of a large file, large enough
  // that the handovers between windows cost little.
  Window(int fd, std::string_view name, std::uint64_t size, int threads, std::size_t chunk_bytes)
      : fd_(fd),
        name_(name),
        size_(size),
        // Positions in the window are 32-bit.
        chunk_bytes_(std::clamp<std::size_t>(
            chunk_bytes, 1, std::uint32_t{0xffffffff} / static_cast<std::size_t>(threads))),
        bytes_(new char[chunk_bytes_ * static_cast<std::size_t>(threads)]),
        newlines_(static_cast<std::size_t>(threads)),
        counts_(static_cast<std::size_t>(threads)),
        got_(static_cast<std::size_t>(threads)),
        cut_(static_cast<std::size_t>(threads)) {
    detail::advise_huge_pages(bytes_.get(), capacity());
  }

  // Reads from `offset` on thread t of the pool, then lists the newlines of
  // the chunk, or with `count_only` just counts them, which is several
  // times faster.
  void load_chunk(int t, std::uint64_t offset, bool count_only) {
    const auto k = static_cast<std::size_t>(t);
    char* chunk = bytes_.get() + k * chunk_bytes_;
    const std::uint64_t from = offset + k * chunk_bytes_;
    std::size_t got = 0;
    while (got < chunk_bytes_) {
      const ssize_t n =
          ::pread(fd_, chunk + got, chunk_bytes_ - got, static_cast<off_t>(from + got));
      if (n > 0) {
        got += static_cast<std::size_t>(n);
      } else if (n == 0) {
        break;
      } else if (errno != EINTR) {
        detail::fail_system("read", name_, errno);
      }
    }
    // A regular file ends where fstat said, or later if it grows: ending
    // before that means it was cut while it was read.
    if (got < chunk_bytes_ && from + got < size_) {
      throw Error("cannot read '" + detail::escape(name_) +
                  "': the file became shorter while it was read");
    }
    got_[k] = got;
    cut_[k] = false;
    std::vector<std::uint32_t>& list = newlines_[k];
    list.clear();
    if (count_only) {
      counts_[k] = static_cast<std::size_t>(std::count(chunk, chunk + got, '\n'));
      return;
    }
    // The list holds at most one entry per eight bytes, so that it never
    // costs more than half the chunk: a chunk with more newlines ends after
    // the last one listed, and the window with it.
    const std::size_t most = std::max<std::size_t>(1, chunk_bytes_ / 8);
    const char* p = chunk;
    const char* end = chunk + got;
    while (const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
      const char* at = static_cast<const char*>(nl);
      list.push_back(static_cast<std::uint32_t>(static_cast<std::size_t>(at - bytes_.get())));
      p = at + 1;
      if (list.size() == most && p != end) {
        got_[k] = static_cast<std::size_t>(p - chunk);
        cut_[k] = true;
        break;
      }
    }
    counts_[k] = list.size();
  }

  // After all chunks are loaded: the bytes held, and whether the file ends
  // within them.
  void finish_load() {
    length_ = 0;
    at_end_ = false;
    for (std::size_t k = 0; k < got_.size(); ++k) {
      length_ += got_[k];
      if (got_[k] < chunk_bytes_) {
        at_end_ = !cut_[k];
        for (std::size_t rest = k + 1; rest < got_.size(); ++rest) {
          newlines_[rest].clear();
          counts_[rest] = 0;
        }
        break;
      }
    }
  }

  const char* data() const { return bytes_.get(); }
  std::size_t capacity() const { return chunk_bytes_ * got_.size(); }
  std::size_t length() const { return length_; }
  bool at_end() const { return at_end_; }
  int chunks() const { return static_cast<int>(newlines_.size()); }
  // The newlines of chunk t, listed unless it was loaded to count only.
  const std::vector<std::uint32_t>& newlines(int t) const {
    return newlines_[static_cast<std::size_t>(t)];
  }
  std::size_t newline_count(int t) const { return counts_[static_cast<std::size_t>(t)]; }
  std::size_t chunk_begin(int t) const { return static_cast<std::size_t>(t) * chunk_bytes_; }
  std::string_view text(std::size_t from, std::size_t to) const {
    return {bytes_.get() + from, to - from};
  }

 private:
  int fd_;
  std::string_view name_;
  std::uint64_t size_;
  std::size_t chunk_bytes_;
  std::unique_ptr<char[]> bytes_;
  std::vector<std::vector<std::uint32_t>> newlines_;
  std::vector<std::size_t> counts_;
  std::vector<std::size_t> got_;
  std::vector<char> cut_;  // ended early, at its newline list's bound
  std::size_t length_ = 0;
  bool at_end_ = false;
};

// Walks the newlines of a window in order, chunk by chunk.
class NewlineCursor {
 public:
  explicit NewlineCursor(const Window& w) : w_(&w) { settle(); }
  // At newline `index` of chunk `chunk`.
  NewlineCursor(const Window& w, int chunk, std::size_t index)
      : w_(&w), chunk_(chunk), index_(index) {
    settle();
  }

  bool done() const { return chunk_ == w_->chunks(); }
  // Position of the current newline; done() must be false.
  std::size_t at() const { return w_->newlines(chunk_)[index_]; }

  // Moves past `count` newlines; false if the window has fewer left.
  bool skip(std::size_t count) {
    while (count > 0 && !done()) {
      const std::size_t left = w_->newlines(chunk_).size() - index_;
      if (count < left) {
        index_ += count;
        return true;
      }
      count -= left;
      ++chunk_;
      index_ = 0;
      settle();
    }
    return count == 0;
  }

 private:
  void settle() {
    while (chunk_ < w_->chunks() && index_ == w_->newlines(chunk_).size()) {
      ++chunk_;
      index_ = 0;
    }
  }

  const Window* w_;
  int chunk_ = 0;
  std::size_t index_ = 0;
};

// A frame held whole in the window: parsed and worked on by one thread.
struct Task {
  std::size_t begin;  // in the window
  std::size_t end;
  std::int64_t first_line;
  bool first_frame;
  std::int64_t index;
};

class ParallelFrames {
 public:
  ParallelFrames(int fd, std::string_view name, std::uint64_t size, int threads,
                 const FrameOptions& options, const FrameWork& work, std::FILE* sink)
      : fd_(fd),
        name_(name),
        size_(size),
        options_(options),
        work_(work),
        sink_(sink),
        // Everything after the pool is sized by the threads it could start.
        pool_(threads),
        window_(std::make_unique<Window>(fd, name, size, pool_.size(),
                                         chunk_for(pool_.size(), options.chunk_bytes))),
        arrays_(static_cast<std::size_t>(pool_.size())),
        failures_(static_cast<std::size_t>(pool_.size())),
        output_(pool_.size(), output_budget / static_cast<std::size_t>(pool_.size()), sink),
        guesses_(static_cast<std::size_t>(pool_.size())),
        guessed_tasks_(static_cast<std::size_t>(pool_.size())) {}

  void run(std::uint64_t offset) {
    offset_ = offset;
    bool loaded = false;  // whether window_ already holds the window at offset_
    for (;;) {
      if (!loaded && surely_large()) {
        if (!big_frame()) {
          return;
        }
        if ((!options_.all_frames && frames_ > 0) || std::ferror(sink_)) {
          return;
        }
        continue;
      }
      if (!loaded) {
        load(offset_);
      }
      loaded = false;
      if (options_.all_frames && options_.natoms == count_from_file) {
        on_all_threads([&](int t) { guess_frames(t); });
      }
      const Walk walk = walk_window();
      if (!tasks_.empty()) {
        // While the frames are worked on, the next window is read.
        const bool more = walk.stop == Stop::window;
        run_tasks(more ? std::optional<std::uint64_t>(offset_ + walk.consumed) : std::nullopt);
        if (more) {
          std::swap(window_, next_);
          loaded = true;
        }
      }
      if (walk.stop == Stop::big_frame) {
        if (!big_frame()) {
          return;
        }
      } else if (walk.stop == Stop::end) {
        return;
      } else {
        offset_ += walk.consumed;
        line_ += walk.lines;
      }
      if ((!options_.all_frames && frames_ > 0) || std::ferror(sink_)) {
        return;
      }
    }
  }

 private:
  enum class Stop { end, window, big_frame };
  struct Walk {
    Stop stop;
    std::size_t consumed = 0;  // bytes of the window that the tasks cover
    std::int64_t lines = 0;
  };

  // Runs job(t) on every thread; the first failure in file order is thrown.
  template <typename Job>
  void on_all_threads(Job job) {
    clear(failures_);
    pool_.run([&](int t) {
      try {
        job(t);
      } catch (...) {
        // A read error ranks by its chunk, in file order.
        failures_[static_cast<std::size_t>(t)].keep(t + 1, std::current_exception());
      }
    });
    if (any_failure(failures_)) {
      rethrow_first(failures_);
    }
  }

  // Whether the frame at offset_ has more atoms than a window can hold
  // lines, by its count line or the count given: then it goes straight to
  // big_frame, without a window indexed for nothing.
  bool surely_large() const {
    std::int64_t natoms = options_.natoms;
    if (natoms == count_from_file) {
      char head[64];
      const ssize_t got = ::pread(fd_, head, sizeof head, static_cast<off_t>(offset_));
      const void* nl = got > 0 ? std::memchr(head, '\n', static_cast<std::size_t>(got)) : nullptr;
      if (nl == nullptr) {
        return false;
      }
      const std::optional<std::int32_t> count = parse_atom_count(without_cr(
          std::string_view(head, static_cast<std::size_t>(static_cast<const char*>(nl) - head))));
      if (!count) {
        return false;
      }
      natoms = *count;
    }
    // The shortest atom line, "H 0 0 0" and its newline.
    const auto shortest = static_cast<std::uint64_t>(2 * options_.ndim + 2);
    return static_cast<std::uint64_t>(natoms) * shortest > window_->capacity();
  }

  void load(std::uint64_t offset, bool count_only = false) {
    on_all_threads([&](int t) { window_->load_chunk(t, offset, count_only); });
    window_->finish_load();
  }

  // Where a walk over the frames of a window stands: at a line start, with
  // the cursor at the newline that ends that line.
  struct Place {
    NewlineCursor cursor;
    std::size_t pos;
    std::int64_t line;
  };
  enum class Step { frame, end, incomplete };

  // Finds the frame at `at` (after blank lines, unless it is the first of
  // the file), appends it to `out` and moves past it: Step::frame. At the
  // end of the input, appends what is left, which fails as one thread would
  // fail on it, if anything is: Step::end. Step::incomplete: the window ends
  // before the frame does.
  Step step(Place& at, bool first, std::vector<Task>& out) const {
    const std::size_t length = window_->length();
    const bool at_end = window_->at_end();
    NewlineCursor& cursor = at.cursor;
    while (!first) {
      if (cursor.done()) {
        if (!at_end) {
          return Step::incomplete;
        }
        if (!is_blank(without_cr(window_->text(at.pos, length)))) {
          break;  // a last line with no newline
        }
        at.pos = length;
        return Step::end;
      }
      if (!is_blank(without_cr(window_->text(at.pos, cursor.at())))) {
        break;
      }
      at.pos = cursor.at() + 1;
      ++at.line;
      cursor.skip(1);
    }
    // The count line, and from it the newline that ends the frame.
    std::int64_t natoms = options_.natoms;
    if (natoms == count_from_file) {
      if (cursor.done()) {
        if (!at_end) {
          return Step::incomplete;
        }
        out.push_back({at.pos, length, at.line, first, 0});
        at.pos = length;
        return Step::end;
      }
      const std::optional<std::int32_t> count =
          parse_atom_count(without_cr(window_->text(at.pos, cursor.at())));
      if (!count) {
        out.push_back({at.pos, cursor.at() + 1, at.line, first, 0});  // fails on its count line
        return Step::end;
      }
      natoms = *count;
    }
    NewlineCursor frame_end = cursor;
    if (!frame_end.skip(static_cast<std::size_t>(natoms) + 1) || frame_end.done()) {
      if (!at_end) {
        return Step::incomplete;
      }
      // The file ends inside the frame, or with its last line unended.
      out.push_back({at.pos, length, at.line, first, 0});
      at.pos = length;
      return Step::end;
    }
    const std::size_t end = frame_end.at() + 1;
    out.push_back({at.pos, end, at.line, first, 0});
    at.pos = end;
    at.line += natoms + 2;
    at.cursor = frame_end;
    at.cursor.skip(1);
    return Step::frame;
  }

  // On thread t, while the window is indexed: from the first line of chunk
  // t that reads as a count, the frames that follow, as if a frame began
  // there. The walk over the window adopts them where it finds a frame
  // beginning where one of them does, since from a frame's start the frames
  // that follow are always the same; otherwise it walks on by itself.
  void guess_frames(int t) {
    std::vector<Guess>& guesses = guesses_[static_cast<std::size_t>(t)];
    guesses.clear();
    if (t == 0 || window_->newlines(t).empty()) {
      return;
    }
    const std::size_t chunk_end = window_->chunk_begin(t + 1);
    Place at{NewlineCursor(*window_, t, 1), window_->newlines(t)[0] + 1, 0};
    // A count line is a bare integer; atom lines never are, titles rarely.
    while (!at.cursor.done() && at.pos < chunk_end &&
           !parse_atom_count(without_cr(window_->text(at.pos, at.cursor.at())))) {
      at.pos = at.cursor.at() + 1;
      ++at.line;
      at.cursor.skip(1);
    }
    std::vector<Task>& frames = guessed_tasks_[static_cast<std::size_t>(t)];
    frames.clear();
    while (at.pos < chunk_end && guesses.size() < most_frames(window_->chunk_begin(1))) {
      const std::size_t begin = at.pos;
      const std::int64_t line = at.line;
      if (step(at, false, frames) != Step::frame) {
        break;
      }
      guesses.push_back({begin, line, at});
    }
  }

  // Splits the window into whole frames, from its start.
  Walk walk_window() {
    tasks_.clear();
    Place at{NewlineCursor(*window_), 0, line_};
    Walk walk{Stop::window};
    const auto finish = [&](Stop stop) {
      walk.stop = stop;
      walk.consumed = at.pos;
      walk.lines = at.line - line_;
      return walk;
    };
    int chunk = 0;  // the chunk whose guesses were looked at last
    for (;;) {
      if (!options_.all_frames && frames_ + static_cast<std::int64_t>(tasks_.size()) > 0) {
        return finish(Stop::end);
      }
      if (tasks_.size() >= most_frames(window_->capacity())) {
        return finish(Stop::window);
      }
      adopt_guesses(at, chunk);
      const bool first = frames_ == 0 && tasks_.empty();
      const std::size_t before = tasks_.size();
      const Step result = step(at, first, tasks_);
      for (std::size_t i = before; i < tasks_.size(); ++i) {
        tasks_[i].index = frames_ + static_cast<std::int64_t>(i);
      }
      if (result == Step::end) {
        return finish(Stop::end);
      }
      if (result == Step::incomplete) {
        return finish(tasks_.empty() ? Stop::big_frame : Stop::window);
      }
    }
  }

  // Where the walk has come into a later chunk at the start of a frame that
  // the chunk's guesses also begin, takes their frames up to the last.
  void adopt_guesses(Place& at, int& chunk) {
    while (chunk + 1 < window_->chunks() && at.pos >= window_->chunk_begin(chunk + 1)) {
      ++chunk;
      const std::vector<Guess>& guesses = guesses_[static_cast<std::size_t>(chunk)];
      const auto found =
          std::lower_bound(guesses.begin(), guesses.end(), at.pos,
                           [](const Guess& g, std::size_t pos) { return g.begin < pos; });
      if (found == guesses.end() || found->begin != at.pos) {
        continue;
      }
      const std::vector<Task>& frames = guessed_tasks_[static_cast<std::size_t>(chunk)];
      const auto first = static_cast<std::size_t>(found - guesses.begin());
      const std::int64_t shift = at.line - found->line;
      for (std::size_t i = first; i < guesses.size(); ++i) {
        Task task = frames[i];
        task.first_line += shift;
        task.index = frames_ + static_cast<std::int64_t>(tasks_.size());
        tasks_.push_back(task);
      }
      at = guesses.back().after;
      at.line += shift;
    }
  }

  // Works on the frames of the window in rounds, each as many bytes as the
  // output budget holds at the ratio of text out to bytes in that the last
  // round had, so that text for a person (many lines a frame) does not make
  // the threads wait on each other. With `next`, the threads read the next
  // window into next_ in the last round.
  void run_tasks(std::optional<std::uint64_t> next) {
    if (next && !next_) {
      next_ = std::make_unique<Window>(fd_, name_, size_, pool_.size(),
                                       chunk_for(pool_.size(), options_.chunk_bytes));
    }
    std::size_t first = 0;
    while (first < tasks_.size()) {
      const std::size_t from = tasks_[first].begin;
      const auto span =
          static_cast<std::size_t>(static_cast<double>(output_budget) / std::max(out_ratio_, 1e-3));
      const auto after = std::lower_bound(
          tasks_.begin() + static_cast<std::ptrdiff_t>(first) + 1, tasks_.end(), from + span,
          [](const Task& task, std::size_t at) { return task.begin < at; });
      const auto last = static_cast<std::size_t>(after - tasks_.begin());
      run_round(first, last, last == tasks_.size() ? next : std::nullopt);
      first = last;
    }
    frames_ += static_cast<std::int64_t>(tasks_.size());
    if (next) {
      next_->finish_load();
    }
  }

  // Each thread takes the frames of tasks_[first, last) that start in its
  // share of their bytes, in order, writing their text to a stream of its
  // own; the streams then go out in thread order, which is file order.
  void run_round(std::size_t first, std::size_t last, std::optional<std::uint64_t> next) {
    const std::size_t origin = tasks_[first].begin;
    const std::size_t bytes = tasks_[last - 1].end - origin;
    const auto threads = static_cast<std::size_t>(pool_.size());
    std::vector<std::size_t> first_task(threads + 1, last);
    for (std::size_t t = threads; t-- > 0;) {
      const std::size_t from = origin + bytes * t / threads;
      first_task[t] = static_cast<std::size_t>(
          std::lower_bound(tasks_.begin() + static_cast<std::ptrdiff_t>(first),
                           tasks_.begin() + static_cast<std::ptrdiff_t>(last), from,
                           [](const Task& task, std::size_t at) { return task.begin < at; }) -
          tasks_.begin());
    }
    first_task[0] = first;
    clear(failures_);
    std::vector<Failure> load_failures(threads);
    output_.start_round();
    pool_.run([&](int t) {
      const auto k = static_cast<std::size_t>(t);
      std::size_t i = first_task[k];
      bool failed = false;
      try {
        for (; i < first_task[k + 1]; ++i) {
          run_task(tasks_[i], arrays_[k], output_.stream(t));
          if (!output_.written(t)) {
            break;  // a thread before this one failed: nothing more goes out
          }
        }
      } catch (...) {
        const std::int64_t line = i < tasks_.size() ? tasks_[i].first_line : 1;
        failures_[k].keep(line, std::current_exception());
        failed = true;
      }
      output_.finish(t, failed);
      if (next) {
        try {
          next_->load_chunk(t, *next, false);
        } catch (...) {
          load_failures[k].keep(t + 1, std::current_exception());
        }
      }
    });
    if (any_failure(failures_)) {
      rethrow_first(failures_);
    }
    if (any_failure(load_failures)) {
      rethrow_first(load_failures);
    }
    out_ratio_ = static_cast<double>(output_.round_bytes()) /
                 static_cast<double>(std::max<std::size_t>(bytes, 1));
  }

  void run_task(const Task& task, Arrays& a, std::FILE* out) {
    const std::string_view text = window_->text(task.begin, task.end);
    detail::LineSource lines(text, task.first_line);
    detail::read_frame(lines, name_, a.symbols, a.masses, a.coords, options_.natoms, options_.ndim,
                       text.size(), task.first_frame);
    work_(a.view(task.index), out);
  }

  // One thread's reader of lines from offset_, line_ on, for what does not
  // fit in a window.
  detail::LineSource lines_from_offset() const {
    if (::lseek(fd_, static_cast<off_t>(offset_), SEEK_SET) < 0) {
      detail::fail_system("read", name_, errno);
    }
    return detail::LineSource(fd_, name_, detail::block_size, line_);
  }

  // The frame at the start of the window is larger than the window: its
  // header is read by one thread, its atom lines by all. False at the end.
  bool big_frame() {
    detail::LineSource header = lines_from_offset();
    const bool first = frames_ == 0;
    const std::optional<detail::FrameHeader> frame =
        detail::read_frame_header(header, name_, options_.natoms, options_.ndim, first);
    if (!frame) {
      return false;
    }
    offset_ += header.consumed();
    line_ = header.line_number() + 1;
    parse_atoms(frame->natoms, detail::AtomLine(name_, options_.ndim, frame->columns));
    FrameView view{frame->natoms, large_.symbols(), large_.masses(), large_.coords(), frames_};
    view.threads = pool_.size();
    work_(view, sink_);
    ++frames_;
    return true;
  }

  // Parses `natoms` atom lines from offset_, line_ on, into large_,
  // leaving offset_ and line_ after them.
  void parse_atoms(std::int32_t natoms, const detail::AtomLine& atom) {
    const auto wanted = static_cast<std::size_t>(natoms);
    const std::uint64_t left = size_ > offset_ ? size_ - offset_ : 0;
    std::size_t done = 0;
    // The rest of the file bounds the atoms it can hold, so the arrays
    // normally need no second size; they grow only if the file does.
    const auto make_room = [&](std::size_t atoms) {
      if (atoms > large_.capacity()) {
        large_.reserve(std::min(wanted, std::max(atoms, 2 * large_.capacity())), done,
                       options_.ndim);
      }
    };
    make_room(std::min(wanted, detail::max_atoms_in(left, options_.ndim)));
    const auto stride = static_cast<std::size_t>(options_.ndim);
    // A line as the line source gives it, without its CR.
    const auto parse_trimmed = [&](std::string_view line, std::size_t k) {
      atom.parse(line, line_ + static_cast<std::int64_t>(k), large_.symbols()[k],
                 large_.masses()[k], large_.coords() + k * stride);
    };
    // A line of the window, which still has it.
    const auto parse_line = [&](std::string_view line, std::size_t k) {
      parse_trimmed(without_cr(line), k);
    };
    std::vector<std::size_t> ends(static_cast<std::size_t>(pool_.size()));
    while (done < wanted) {
      load(offset_, true);
      const int chunks = window_->chunks();
      std::vector<std::size_t> base(static_cast<std::size_t>(chunks) + 1, done);
      for (int t = 0; t < chunks; ++t) {
        base[static_cast<std::size_t>(t) + 1] =
            base[static_cast<std::size_t>(t)] + window_->newline_count(t);
      }
      const std::size_t complete = base.back() - done;
      if (complete == 0 && !window_->at_end()) {
        // One line longer than the whole window: read it alone.
        detail::LineSource lines = lines_from_offset();
        std::string_view line;
        make_room(done + 1);
        if (lines.next_line(line) == detail::Got::line) {
          parse_trimmed(line, done);
        } else {
          atom.parse_long(lines, large_.symbols()[done], large_.masses()[done],
                          large_.coords() + done * stride);
        }
        offset_ += lines.consumed();
        ++done;
        continue;
      }
      make_room(std::min(wanted, done + complete));
      // Thread t parses the lines whose newline is in its chunk; the first
      // of them starts after the last newline before the chunk.
      clear(failures_);
      pool_.run([&](int t) {
        const auto k = static_cast<std::size_t>(t);
        ends[k] = 0;
        const std::size_t k0 = base[k];
        const std::size_t lines =
            std::min(window_->newline_count(t), wanted - std::min(wanted, k0));
        if (lines == 0) {
          return;
        }
        const char* data = window_->data();
        const std::size_t begin = window_->chunk_begin(t);
        const void* before = begin == 0 ? nullptr : ::memrchr(data, '\n', begin);
        std::size_t start =
            before ? static_cast<std::size_t>(static_cast<const char*>(before) - data) + 1 : 0;
        for (std::size_t j = 0; j < lines; ++j) {
          const auto* nl =
              static_cast<const char*>(std::memchr(data + start, '\n', window_->length() - start));
          const auto stop = static_cast<std::size_t>(nl - data);
          try {
            parse_line(window_->text(start, stop), k0 + j);
          } catch (...) {
            failures_[k].keep(line_ + static_cast<std::int64_t>(k0 + j), std::current_exception());
            return;
          }
          start = stop + 1;
        }
        ends[k] = start;
      });
      if (any_failure(failures_)) {
        rethrow_first(failures_);
      }
      const std::size_t taken = std::min(complete, wanted - done);
      const std::size_t after = *std::max_element(ends.begin(), ends.end());  // window bytes taken
      done += taken;
      if (done < wanted && window_->at_end()) {
        // A last line with no newline.
        std::size_t end = after;
        if (end < window_->length()) {
          make_room(done + 1);
          parse_line(window_->text(end, window_->length()), done);
          ++done;
          end = window_->length();
        }
        offset_ += end;
        if (done < wanted) {
          fail(name_, line_ + static_cast<std::int64_t>(done),
               "expected " + std::to_string(wanted) + " atoms, found " + std::to_string(done));
        }
        break;
      }
      offset_ += after;
    }
    line_ += static_cast<std::int64_t>(done);
  }

  int fd_;
  std::string_view name_;
  std::uint64_t size_;
  const FrameOptions& options_;
  const FrameWork& work_;
  std::FILE* sink_;
  detail::WorkerPool pool_;
  std::unique_ptr<Window> window_;  // the window at offset_
  std::unique_ptr<Window> next_;    // the one after it, read while frames are worked on
  LargeArrays large_;
  std::vector<Arrays> arrays_;
  std::vector<Failure> failures_;
  detail::OrderedOutput output_;
  std::vector<Task> tasks_;
  // Frames guessed on each thread while its chunk is indexed: where each
  // begins, the line it begins on counted from the guess's start, and
  // where the walk stands after it.
  struct Guess {
    std::size_t begin;
    std::int64_t line;
    Place after;
  };
  std::vector<std::vector<Guess>> guesses_;
  std::vector<std::vector<Task>> guessed_tasks_;
  double out_ratio_ = 1.0;    // text out per byte in, in the last round
  std::uint64_t offset_ = 0;  // of the window, in the file
  std::int64_t line_ = 1;     // number of the line at offset_
  std::int64_t frames_ = 0;   // handed to the work so far
};

int thread_count(std::int32_t asked, bool regular, std::uint64_t size) {
  if (asked == threads_default) {
    asked = regular && size >= parallel_threshold ? 0 : 1;
  }
  if (!regular) {
    return 1;  // pread needs a file with offsets
  }
  // More threads than CPUs gain nothing and would cost a window chunk each.
  const int cpus = detail::usable_cpus();
  return asked == 0 ? cpus : std::min(asked, cpus);
}

}  // namespace

void read_frames(int fd, const std::string& name, const FrameOptions& options,
                 const FrameWork& work, std::FILE* sink) {
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  const std::uint64_t size = regular ? static_cast<std::uint64_t>(info.st_size) : 0;
  const int threads = options.symbol_fields ? 1 : thread_count(options.threads, regular, size);
  if (threads > 1) {
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    ParallelFrames frames(fd, name, size, threads, options, work, sink);
    frames.run(start < 0 ? 0 : static_cast<std::uint64_t>(start));
    return;
  }
  FrameReader reader(fd, name);
  Arrays a;
  std::vector<std::string> fields;
  const auto next = [&] {
    return options.symbol_fields
               ? reader.next(a.symbols, a.masses, a.coords, fields, options.natoms, options.ndim)
               : reader.next(a.symbols, a.masses, a.coords, options.natoms, options.ndim);
  };
  for (std::int64_t index = 0; next(); ++index) {
    FrameView view = a.view(index);
    view.fields = options.symbol_fields ? fields.data() : nullptr;
    work(view, sink);
    if (!options.all_frames || std::ferror(sink)) {
      break;
    }
  }
}

void read_frames(const std::string& path, const FrameOptions& options, const FrameWork& work,
                 std::FILE* sink) {
  const detail::OpenFile file(path);
  read_frames(file.fd(), path, options, work, sink);
}

}  // namespace rotor
