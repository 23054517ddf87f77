#include "rotor/frame_starts.h"

#include <algorithm>
#include <optional>

#include "rotor/rotor.h"
#include "rotor/xyz_reader.h"

namespace rotor::detail {

// Finds the frame at `at` (after blank lines, unless it is the first of
// the file), appends it to `out` and moves past it: Step::frame. At the
// end of the input, appends what is left, which fails as one thread would
// fail on it, if anything is: Step::end. Step::incomplete: the window ends
// before the frame does.
FrameStarts::Step FrameStarts::step(const Window& window, Place& at, bool first,
                                    std::vector<Task>& out) const {
  const std::size_t length = window.length();
  const bool at_end = window.at_end();
  NewlineCursor& cursor = at.cursor;
  while (!first) {
    if (cursor.done()) {
      if (!at_end) {
        return Step::incomplete;
      }
      if (!is_blank(without_cr(window.text(at.pos, length)))) {
        break;  // a last line with no newline
      }
      at.pos = length;
      return Step::end;
    }
    if (!is_blank(without_cr(window.text(at.pos, cursor.at())))) {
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
        parse_atom_count(without_cr(window.text(at.pos, cursor.at())));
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
void FrameStarts::guess(const Window& window, int t) {
  std::vector<Guess>& guesses = guesses_[static_cast<std::size_t>(t)];
  guesses.clear();
  if (t == 0 || window.newlines(t).empty()) {
    return;
  }
  const std::size_t chunk_end = window.chunk_begin(t + 1);
  Place at{NewlineCursor(window, t, 1), window.newlines(t)[0] + 1, 0};
  // A count line is a bare integer; atom lines never are, titles rarely.
  while (!at.cursor.done() && at.pos < chunk_end &&
         !parse_atom_count(without_cr(window.text(at.pos, at.cursor.at())))) {
    at.pos = at.cursor.at() + 1;
    ++at.line;
    at.cursor.skip(1);
  }
  std::vector<Task>& frames = guessed_tasks_[static_cast<std::size_t>(t)];
  frames.clear();
  while (at.pos < chunk_end && guesses.size() < most_frames(window.chunk_begin(1))) {
    const std::size_t begin = at.pos;
    const std::int64_t line = at.line;
    if (step(window, at, false, frames) != Step::frame) {
      break;
    }
    guesses.push_back({begin, line, at});
  }
}

// Splits the window into whole frames, from its start.
Walk FrameStarts::walk(const Window& window, std::int64_t handed, std::int64_t line,
                       std::vector<Task>& tasks) {
  tasks.clear();
  Place at{NewlineCursor(window), 0, line};
  Walk walk{Stop::window};
  const auto finish = [&](Stop stop) {
    walk.stop = stop;
    walk.consumed = at.pos;
    walk.lines = at.line - line;
    return walk;
  };
  int chunk = 0;  // the chunk whose guesses were looked at last
  for (;;) {
    if (!options_.all_frames && handed + static_cast<std::int64_t>(tasks.size()) > 0) {
      return finish(Stop::end);
    }
    if (tasks.size() >= most_frames(window.capacity())) {
      return finish(Stop::window);
    }
    adopt_guesses(window, at, chunk, handed, tasks);
    const bool first = handed == 0 && tasks.empty();
    const std::size_t before = tasks.size();
    const Step result = step(window, at, first, tasks);
    for (std::size_t i = before; i < tasks.size(); ++i) {
      tasks[i].index = handed + static_cast<std::int64_t>(i);
    }
    if (result == Step::end) {
      return finish(Stop::end);
    }
    if (result == Step::incomplete) {
      return finish(tasks.empty() ? Stop::big_frame : Stop::window);
    }
  }
}

// Where the walk has come into a later chunk at the start of a frame that
// the chunk's guesses also begin, takes their frames up to the last.
void FrameStarts::adopt_guesses(const Window& window, Place& at, int& chunk, std::int64_t handed,
                                std::vector<Task>& tasks) const {
  while (chunk + 1 < window.chunks() && at.pos >= window.chunk_begin(chunk + 1)) {
    ++chunk;
    const std::vector<Guess>& guesses = guesses_[static_cast<std::size_t>(chunk)];
    const auto found =
        std::lower_bound(guesses.begin(), guesses.end(), at.pos,
                         [](const Guess& g, std::size_t pos) { return g.begin < pos; });
    if (found == guesses.end() || found->begin != at.pos) {
      continue;
    }
    const std::vector<Task>& guessed = guessed_tasks_[static_cast<std::size_t>(chunk)];
    const auto first = static_cast<std::size_t>(found - guesses.begin());
    const std::int64_t shift = at.line - found->line;
    for (std::size_t i = first; i < guesses.size(); ++i) {
      Task task = guessed[i];
      task.first_line += shift;
      task.index = handed + static_cast<std::int64_t>(tasks.size());
      tasks.push_back(task);
    }
    at = guesses.back().after;
    at.line += shift;
  }
}

}  // namespace rotor::detail
