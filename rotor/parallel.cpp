// Reading frames on several threads. The file is taken in windows of one
// chunk per thread, read with pread and indexed for newlines by all threads
// at once (window.h). The frames of a window are found by one walk that
// adopts what each thread guessed in its chunk (frame_starts.h), then
// parsed and handed to the work whole, a run of frames per thread, while
// the next window is read (frame_runs.h); their text goes out in file order
// (ordered_output.h). A frame larger than a window has its atom lines
// parsed by all threads straight into one set of arrays, and its sums run
// on all of them too (large_frame.h). Every message carries the line number
// one thread would give, with no serial pass over the text.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rotor/frame_runs.h"
#include "rotor/frame_starts.h"
#include "rotor/large_frame.h"
#include "rotor/line_source.h"
#include "rotor/rotor.h"
#include "rotor/threaded_read.h"
#include "rotor/window.h"
#include "rotor/worker_pool.h"
#include "rotor/xyz_reader.h"

namespace rotor {
namespace {

using detail::Stop;
using detail::Walk;
using detail::Window;

// Below this size one thread reads a file faster than several start up.
constexpr std::uint64_t parallel_threshold = std::uint64_t{32} << 20;

class ParallelFrames {
 public:
  ParallelFrames(int fd, std::string_view name, std::uint64_t size, int threads,
                 const FrameOptions& options, const FrameWork& work, std::FILE* sink)
      // Everything after the pool is sized by the threads it could start.
      : read_(fd, name, size, threads, options, work, sink),
        window_(make_window()),
        starts_(options, read_.threads()),
        runs_(read_) {}

  void run(std::uint64_t offset) {
    detail::ThreadedRead& r = read_;
    r.offset = offset;
    bool loaded = false;  // whether window_ already holds the window at r.offset
    for (;;) {
      if (!loaded && surely_large()) {
        if (!large_.read(r)) {
          return;
        }
        if (done()) {
          return;
        }
        continue;
      }
      if (!loaded) {
        detail::load_window(r, *window_, r.offset);
      }
      if (!loaded && guessing()) {
        r.on_all_threads([&](int t) { starts_.guess(*window_, t); });
      }
      loaded = false;
      const Walk walk = starts_.walk(*window_, r.frames, r.line, tasks_);
      if (!tasks_.empty()) {
        // While the frames are worked on, the next window is read.
        const bool more = walk.stop == Stop::window;
        if (more && !next_) {
          next_ = make_window();
        }
        // Its frames are guessed as soon as it is read.
        const std::function<void(int)> guess = [&](int t) { starts_.guess(*next_, t); };
        runs_.run(*window_, tasks_, more ? next_.get() : nullptr, r.offset + walk.consumed,
                  more && guessing() ? &guess : nullptr);
        if (more) {
          std::swap(window_, next_);
          loaded = true;
        }
      }
      if (walk.stop == Stop::big_frame) {
        if (!large_.read(r)) {
          return;
        }
      } else if (walk.stop == Stop::end) {
        return;
      } else {
        r.offset += walk.consumed;
        r.line += walk.lines;
      }
      if (done()) {
        return;
      }
    }
  }

 private:
  std::unique_ptr<Window> make_window() const {
    return std::make_unique<Window>(read_.fd, read_.name, read_.size, read_.threads(),
                                    detail::chunk_for(read_.threads(), read_.options.chunk_bytes));
  }

  // Whether each thread guesses the frames of its chunk: for every frame,
  // each with its own count line.
  bool guessing() const {
    return read_.options.all_frames && read_.options.natoms == count_from_file;
  }

  // The first frame is all that was asked for, or the output failed.
  bool done() const {
    return (!read_.options.all_frames && read_.frames > 0) || std::ferror(read_.sink);
  }

  // Whether the frame at read_.offset has more atoms than a window can hold
  // lines, by its count line or the count given: then it goes straight to
  // big_frame, without a window indexed for nothing.
  bool surely_large() const {
    std::int64_t natoms = read_.options.natoms;
    if (natoms == count_from_file) {
      char head[64];
      const ssize_t got = ::pread(read_.fd, head, sizeof head, static_cast<off_t>(read_.offset));
      const void* nl = got > 0 ? std::memchr(head, '\n', static_cast<std::size_t>(got)) : nullptr;
      if (nl == nullptr) {
        return false;
      }
      const std::optional<std::int32_t> count = parse_atom_count(detail::without_cr(
          std::string_view(head, static_cast<std::size_t>(static_cast<const char*>(nl) - head))));
      if (!count) {
        return false;
      }
      natoms = *count;
    }
    // The shortest atom line, "H 0 0 0" and its newline.
    const auto shortest = static_cast<std::uint64_t>(2 * read_.options.ndim + 2);
    return static_cast<std::uint64_t>(natoms) * shortest > window_->capacity();
  }

  detail::ThreadedRead read_;
  std::unique_ptr<Window> window_;  // the window at read_.offset
  std::unique_ptr<Window> next_;    // the one after it, read while frames are worked on
  detail::FrameStarts starts_;
  detail::FrameRuns runs_;
  detail::LargeFrame large_;
  std::vector<detail::Task> tasks_;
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
  detail::Arrays a;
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
