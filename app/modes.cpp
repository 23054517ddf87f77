#include "app/modes.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/geometry.h"
#include "app/spectroscopy.h"
#include "rotor/rotor.h"

namespace app {
namespace {

// Standard input is named so in messages.
constexpr const char* stdin_name = "<stdin>";

void print_constants(const Frame& f, rotor::Unit unit, std::FILE* out) {
  double rotc[3];
  constants_of(f, f.masses, rotc);
  rotor::convert_rotc(rotc, rotc, unit);
  rotor::print_double_array(rotc, 3, out);
  std::fputc('\n', out);
}

}  // namespace

int flush_stdout() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "rotconst: cannot write the result: %s\n", std::strerror(errno));
    return exit_error;
  }
  return 0;
}

int run_constants(const Options& options) {
  // What the options ask for, for one frame; with several threads, frames
  // are worked on at once, each writing to a stream of its thread's.
  const rotor::FrameWork work = [&options](const Frame& f, std::FILE* out) {
    switch (options.mode) {
      case Options::Mode::constants:
        print_constants(f, options.unit, out);
        break;
      case Options::Mode::isotopologues:
        print_isotopologues(f, options.unit, out);
        break;
      case Options::Mode::report:
        if (f.index > 0) {
          std::fputc('\n', out);  // a blank line between the blocks of frames
        }
        print_report(f, out);
        break;
    }
  };
  rotor::FrameOptions frames;
  frames.natoms = options.natoms;
  frames.ndim = ndim;
  frames.all_frames = options.all_frames;
  frames.threads = options.threads;
  // Lines go out as frames are done, so a long trajectory streams; a failed
  // write stops the reading.
  if (options.file == "-") {
    // Standard input is most often a pipe: by default one thread, even
    // when it is a regular file.
    if (frames.threads == rotor::threads_default) {
      frames.threads = 1;
    }
    rotor::read_frames(STDIN_FILENO, stdin_name, frames, work);
  } else {
    rotor::read_frames(options.file, frames, work);
  }
  return flush_stdout();
}

}  // namespace app
