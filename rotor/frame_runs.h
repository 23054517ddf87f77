// Runs of small frames, for the threaded reader: the frames held whole in
// a window are shared among the threads by their bytes, each thread
// parsing and working on its own in file order and writing their text to a
// stream of its own, which goes out in thread order. Internal to the
// library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "rotor/frame_starts.h"
#include "rotor/frames.h"
#include "rotor/ordered_output.h"
#include "rotor/threaded_read.h"
#include "rotor/window.h"

namespace rotor::detail {

// Memory for the text the threads hold for one window before it is their
// turn to write it; past its share of this, a thread waits for its turn.
inline constexpr std::size_t output_budget = std::size_t{8} << 20;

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

class FrameRuns {
 public:
  // The pieces a round is cut into, for each thread.
  static constexpr int pieces_per_thread = 4;

  explicit FrameRuns(ThreadedRead& r)
      : r_(r),
        arrays_(static_cast<std::size_t>(r.threads())),
        output_(pieces_per_thread * r.threads(),
                output_budget / static_cast<std::size_t>(pieces_per_thread * r.threads()), r.sink) {
  }

  // Works on the frames `tasks` of `window` in rounds, each as many bytes
  // as the output budget holds at the ratio of text out to bytes in that
  // the last round had, so that text for a person (many lines a frame)
  // does not make the threads wait on each other. With `next`, the threads
  // read the window at `next_offset` into it in the last round, and then,
  // with `loaded`, call loaded(t) on each thread t once it is all read.
  // Counts the frames in r.frames.
  void run(const Window& window, const std::vector<Task>& tasks, Window* next,
           std::uint64_t next_offset, const std::function<void(int)>* loaded = nullptr);

 private:
  // Each thread takes the frames of tasks[first, last) that start in its
  // share of their bytes, in order.
  void run_round(std::size_t first, std::size_t last, Window* next, std::uint64_t next_offset,
                 const std::function<void(int)>* loaded);
  void run_task(const Task& task, Arrays& a, std::FILE* out);

  ThreadedRead& r_;
  std::vector<Arrays> arrays_;
  OrderedOutput output_;
  const Window* window_ = nullptr;
  const std::vector<Task>* tasks_ = nullptr;
  double out_ratio_ = 1.0;  // text out per byte in, in the last round
};

}  // namespace rotor::detail
