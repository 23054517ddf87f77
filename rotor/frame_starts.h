// Finding where the frames of a window begin, for the threaded reader:
// while the window is indexed, each thread guesses the frames of its chunk
// from the first line that reads as a count; then one walk over the window
// from its start takes frame after frame, adopting a chunk's guesses where
// it finds a frame beginning where one of them does. Internal to the
// library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rotor/frames.h"
#include "rotor/window.h"

namespace rotor::detail {

// The frames listed for `bytes` of a window, at most: a frame of real
// atoms takes more bytes than this, and the lists of frames and of guessed
// frames then cost little beside the window. A window of tinier frames ends
// early.
inline std::size_t most_frames(std::size_t bytes) {
  constexpr std::size_t bytes_per_frame = 128;
  return std::max<std::size_t>(1, bytes / bytes_per_frame);
}

// A frame held whole in the window: parsed and worked on by one thread.
struct Task {
  std::size_t begin;  // in the window
  std::size_t end;
  std::int64_t first_line;
  bool first_frame;
  std::int64_t index;
};

enum class Stop { end, window, big_frame };

// How a walk over a window ended.
struct Walk {
  Stop stop = Stop::end;
  std::size_t consumed = 0;  // bytes of the window that the tasks cover
  std::int64_t lines = 0;
};

class FrameStarts {
 public:
  FrameStarts(const FrameOptions& options, int threads)
      : options_(options),
        guesses_(static_cast<std::size_t>(threads)),
        guessed_tasks_(static_cast<std::size_t>(threads)) {}

  // On thread t, while the window is indexed: from the first line of chunk
  // t that reads as a count, the frames that follow, as if a frame began
  // there. From a frame's start the frames that follow are always the same.
  void guess(const Window& window, int t);

  // Splits the window into whole frames, from its start, into `tasks`:
  // `handed` frames have gone to the work before it, and its first line is
  // number `line`.
  Walk walk(const Window& window, std::int64_t handed, std::int64_t line, std::vector<Task>& tasks);

 private:
  // Where a walk over the frames of a window stands: at a line start, with
  // the cursor at the newline that ends that line.
  struct Place {
    NewlineCursor cursor;
    std::size_t pos;
    std::int64_t line;
  };
  enum class Step { frame, end, incomplete };

  Step step(const Window& window, Place& at, bool first, std::vector<Task>& out) const;
  void adopt_guesses(const Window& window, Place& at, int& chunk, std::int64_t handed,
                     std::vector<Task>& tasks) const;

  const FrameOptions& options_;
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
};

}  // namespace rotor::detail
