// Reading frames on several threads. An ensemble is read in rounds of
// pieces: each piece scanned for where its frames start by a free thread,
// the pieces whose guesses agree with the piece before kept, and those
// parsed and worked on by free threads, their text going out in file order
// (frame_pieces.h). A frame larger than a piece has its atom lines parsed
// by all threads straight into one set of arrays, through windows read by
// all of them, and its sums run on all of them too (large_frame.h). Every
// message carries the line number one thread would give, with no serial
// pass over the text. Small inputs and pipes are read by one thread.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rotor/error.h"
#include "rotor/io/fail.h"
#include "rotor/io/line_source.h"
#include "rotor/qc_output.h"
#include "rotor/read_frames.h"
#include "rotor/reader/frame_pieces.h"
#include "rotor/reader/large_frame.h"
#include "rotor/reader/threaded_read.h"
#include "rotor/worker_pool.h"
#include "rotor/xyz.h"
#include "rotor/xyz/xyz_reader.h"

namespace rotor {
namespace {

// Below this size one thread reads a file faster than several start up.
constexpr std::uint64_t parallel_threshold = std::uint64_t{32} << 20;

class ParallelFrames {
 public:
  // On `threads` threads of `lent`, or of a pool of its own when it is
  // nullptr.
  ParallelFrames(int fd, std::string_view name, std::uint64_t size, WorkerPool* lent, int threads,
                 const FrameOptions& options, const FrameWork& work, std::FILE* sink)
      // Everything after read_ is sized by the threads the pool could start.
      : read_(fd, name, size, lent, threads, options, work, sink), pieces_(read_) {}

  void run(std::uint64_t offset) {
    detail::ThreadedRead& r = read_;
    r.offset = offset;
    if (!r.options.all_frames || r.options.natoms != count_from_file) {
      // The first frame only, or frames of a given count, whose starts no
      // piece can tell: a large one on all threads, others on one.
      while (surely_large()) {
        check_interrupt(r.options.interrupt);
        if (!large_.read(r) || done()) {
          return;
        }
      }
      read_rest();
      return;
    }
    for (;;) {
      check_interrupt(r.options.interrupt);
      switch (pieces_.round()) {
        case detail::RoundEnd::more:
          break;
        case detail::RoundEnd::end:
          if (r.frames == 0) {
            read_one();  // an input with no frame fails as one thread fails on it
          }
          return;
        case detail::RoundEnd::big_frame:
          if (!large_.read(r)) {
            return;
          }
          break;
        case detail::RoundEnd::unreadable:
          // One thread reads it as it reads any file: a fault is thrown
          // with its message, anything else read on.
          if (!read_one()) {
            return;
          }
          break;
      }
      if (done()) {
        return;
      }
    }
  }

 private:
  // The first frame is all that was asked for, or the output failed.
  bool done() const {
    return (!read_.options.all_frames && read_.frames > 0) || std::ferror(read_.sink);
  }

  // The lines of this thread, from read_.offset on.
  detail::LineSource& serial_lines() {
    if (!serial_) {
      serial_ = std::make_unique<detail::LineSource>(read_.fd, read_.name);
    }
    detail::restart_lines(*serial_, read_);
    return *serial_;
  }

  // Reads the next frame from `lines` on this thread and hands it to the
  // work; false at the end.
  bool next_frame(detail::LineSource& lines, std::uint64_t from) {
    detail::ThreadedRead& r = read_;
    const std::optional<std::uint64_t> left(r.size > from ? r.size - from : 0);
    if (!detail::read_frame(lines, r.name, a_, r.options.natoms, r.options.ndim, left,
                            r.frames == 0, detail::title_extras(r.options))) {
      return false;
    }
    r.work(detail::frame_view(a_, r.options.ndim, r.frames), r.sink);
    ++r.frames;
    return true;
  }

  // Reads the frame at r.offset on this thread; false at the end.
  bool read_one() {
    detail::ThreadedRead& r = read_;
    const std::uint64_t from = r.offset;
    detail::LineSource& lines = serial_lines();
    if (!next_frame(lines, from)) {
      return false;
    }
    r.offset = from + lines.consumed();
    r.line = lines.line_number() + 1;
    return true;
  }

  // Reads the frames from r.offset on this thread, as FrameReader would.
  void read_rest() {
    const std::uint64_t from = read_.offset;
    detail::LineSource& lines = serial_lines();
    while (next_frame(lines, from) && !done()) {
      check_interrupt(read_.options.interrupt);
    }
  }

  // Whether the frame at read_.offset is larger than a piece, by its count
  // line or the count given: then all threads parse its atom lines.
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
    // The shortest atom line and its newline.
    const std::uint64_t shortest = detail::shortest_atom_line(read_.options.ndim) + 1;
    return static_cast<std::uint64_t>(natoms) * shortest > read_.options.chunk_bytes;
  }

  detail::ThreadedRead read_;
  detail::FramePieces pieces_;
  detail::LargeFrame large_;
  std::unique_ptr<detail::LineSource> serial_;
  detail::FrameArrays a_;
};

// The layout of the input at fd: the one asked for, or the one its first
// bytes tell, where they can be read without being taken from the input.
QcFormat input_format(int fd, bool regular, const FrameOptions& options) {
  if (options.format) {
    return *options.format;
  }
  // A count of atoms given is the XYZ readers' notion, and its file's
  // first line may be anything.
  if (!regular || options.natoms != count_from_file) {
    return QcFormat::xyz;
  }
  char head[4096];
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  const ssize_t got = ::pread(fd, head, sizeof head, at < 0 ? 0 : at);
  return detect_format(std::string_view(head, got > 0 ? static_cast<std::size_t>(got) : 0));
}

// The frames of an output of a quantum-chemistry program.
void read_output_frames(int fd, const std::string& name, QcFormat format,
                        const FrameOptions& options, const FrameWork& work, std::FILE* sink) {
  if (format == QcFormat::xtb_hessian) {
    throw Error(escape(name) + ": an xtb hessian file holds a Hessian and no geometry");
  }
  std::int64_t index = 0;
  read_qc_output(fd, name, format, options.all_frames, [&](const QcFrame& qc) {
    check_interrupt(options.interrupt);
    FrameView view;
    static_cast<Frame&>(view) = qc.frame();
    if (options.file_masses && !qc.file_masses.empty()) {
      view.masses = qc.file_masses;
    }
    if (options.natoms != count_from_file && options.natoms != view.natoms) {
      detail::fail(name, qc.line,
                   std::to_string(options.natoms) + " atoms asked for, and the geometry has " +
                       std::to_string(view.natoms));
    }
    view.index = index++;
    work(view, sink);
  });
}

}  // namespace

void read_frames(int fd, const std::string& name, const FrameOptions& options,
                 const FrameWork& work, std::FILE* sink) {
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  const QcFormat format = input_format(fd, regular, options);
  if (format != QcFormat::xyz) {
    read_output_frames(fd, name, format, options, work, sink);
    return;
  }
  const std::uint64_t size = regular ? static_cast<std::uint64_t>(info.st_size) : 0;
  // pread needs a file with offsets; symbol fields are kept by one thread.
  const int threads =
      !regular || options.symbol_fields
          ? 1
          : thread_count(options.threads, size >= parallel_threshold ? threads_all : 1);
  if (threads > 1) {
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    ParallelFrames frames(fd, name, size, options.pool, threads, options, work, sink);
    frames.run(start < 0 ? 0 : static_cast<std::uint64_t>(start));
    return;
  }
  FrameReader reader(fd, name);
  if (options.title_dipole) {
    reader.read_dipoles();
  }
  if (options.title_energy) {
    reader.read_energies();
  }
  if (options.symbol_fields) {
    reader.keep_fields();
  } else if (options.on_block) {
    reader.hand_blocks(options.on_block);
  }
  FrameView view;
  for (std::int64_t index = 0; reader.next(view, options.natoms, options.ndim); ++index) {
    check_interrupt(options.interrupt);
    view.index = index;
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
