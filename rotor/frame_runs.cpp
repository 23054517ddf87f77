#include "rotor/frame_runs.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <string_view>

#include "rotor/line_source.h"
#include "rotor/xyz_reader.h"

namespace rotor::detail {

void FrameRuns::run(const Window& window, const std::vector<Task>& tasks, Window* next,
                    std::uint64_t next_offset, const std::function<void(int)>* loaded) {
  window_ = &window;
  tasks_ = &tasks;
  std::size_t first = 0;
  while (first < tasks.size()) {
    const std::size_t from = tasks[first].begin;
    const auto span =
        static_cast<std::size_t>(static_cast<double>(output_budget) / std::max(out_ratio_, 1e-3));
    const auto after = std::lower_bound(
        tasks.begin() + static_cast<std::ptrdiff_t>(first) + 1, tasks.end(), from + span,
        [](const Task& task, std::size_t at) { return task.begin < at; });
    const auto last = static_cast<std::size_t>(after - tasks.begin());
    const bool final_round = last == tasks.size();
    run_round(first, last, final_round ? next : nullptr, next_offset,
              final_round ? loaded : nullptr);
    first = last;
  }
  r_.frames += static_cast<std::int64_t>(tasks.size());
}

// Each thread takes the frames of tasks[first, last) that start in its
// share of their bytes, in order, writing their text to a stream of its
// own; the streams then go out in thread order, which is file order.
void FrameRuns::run_round(std::size_t first, std::size_t last, Window* next,
                          std::uint64_t next_offset, const std::function<void(int)>* loaded) {
  const std::vector<Task>& tasks = *tasks_;
  const std::size_t origin = tasks[first].begin;
  const std::size_t bytes = tasks[last - 1].end - origin;
  // Pieces of the round by their bytes, several per thread, which the
  // threads take one after another as they get free: so a thread that is
  // slowed (a busy CPU, a frame of more atoms) delays no other.
  const auto pieces = static_cast<std::size_t>(output_.pieces());
  std::vector<std::size_t> first_task(pieces + 1, last);
  for (std::size_t p = pieces; p-- > 0;) {
    const std::size_t from = origin + bytes * p / pieces;
    first_task[p] = static_cast<std::size_t>(
        std::lower_bound(tasks.begin() + static_cast<std::ptrdiff_t>(first),
                         tasks.begin() + static_cast<std::ptrdiff_t>(last), from,
                         [](const Task& task, std::size_t at) { return task.begin < at; }) -
        tasks.begin());
  }
  first_task[0] = first;
  r_.failures.clear();
  Failures load_failures(r_.threads());
  output_.start_round(static_cast<int>(pieces));
  std::atomic<std::size_t> next_piece{0};
  std::atomic<int> next_chunk{0};
  std::atomic<int> chunks_done{0};
  std::atomic<bool> load_failed{false};
  std::atomic<bool> ready{false};
  r_.pool.run([&](int t) {
    const auto k = static_cast<std::size_t>(t);
    for (std::size_t p; (p = next_piece.fetch_add(1, std::memory_order_relaxed)) < pieces;) {
      const int slot = static_cast<int>(p);
      std::size_t i = first_task[p];
      bool failed = false;
      try {
        for (; i < first_task[p + 1]; ++i) {
          run_task(tasks[i], arrays_[k], output_.stream(slot));
          if (!output_.written(slot)) {
            break;  // a piece before this one failed: nothing more goes out
          }
        }
      } catch (...) {
        const std::int64_t line = i < tasks.size() ? tasks[i].first_line : 1;
        r_.failures[t].keep(line, std::current_exception());
        failed = true;
      }
      output_.finish(slot, failed);
    }
    if (next == nullptr) {
      return;
    }
    const int chunks = next->chunks();
    for (int c; (c = next_chunk.fetch_add(1, std::memory_order_relaxed)) < chunks;) {
      try {
        next->load_chunk(c, next_offset, false);
      } catch (...) {
        load_failures[t].keep(c + 1, std::current_exception());
        load_failed.store(true, std::memory_order_relaxed);
      }
      // The thread that loads the last chunk completes the window.
      if (chunks_done.fetch_add(1, std::memory_order_acq_rel) + 1 == chunks) {
        if (!load_failed.load(std::memory_order_relaxed)) {
          next->finish_load();
        }
        ready.store(true, std::memory_order_release);
        ready.notify_all();
      }
    }
    if (loaded == nullptr) {
      return;
    }
    // Every thread is in this job, so waiting here for the last chunk
    // waits only for threads at work on it.
    ready.wait(false, std::memory_order_acquire);
    if (!load_failed.load(std::memory_order_relaxed)) {
      try {
        (*loaded)(t);
      } catch (...) {
        load_failures[t].keep(t + 1, std::current_exception());
      }
    }
  });
  r_.failures.rethrow_first();
  load_failures.rethrow_first();
  out_ratio_ = static_cast<double>(output_.round_bytes()) /
               static_cast<double>(std::max<std::size_t>(bytes, 1));
}

void FrameRuns::run_task(const Task& task, Arrays& a, std::FILE* out) {
  const std::string_view text = window_->text(task.begin, task.end);
  LineSource lines(text, task.first_line);
  read_frame(lines, r_.name, a.symbols, a.masses, a.coords, r_.options.natoms, r_.options.ndim,
             text.size(), task.first_frame);
  r_.work(a.view(task.index), out);
}

}  // namespace rotor::detail
