#include "app/modes.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "app/geometry.h"
#include "app/spectroscopy.h"
#include "rotor/rotor.h"

namespace app {
namespace {

// Standard input is named so in messages.
constexpr const char* stdin_name = "<stdin>";

std::unique_ptr<rotor::FrameReader> open_input(const std::string& file) {
  if (file == "-") {
    return std::make_unique<rotor::FrameReader>(STDIN_FILENO, stdin_name);
  }
  return std::make_unique<rotor::FrameReader>(file);
}

void print_constants(const Geometry& g, rotor::Unit unit) {
  double rotc[3];
  constants_of(g, g.masses.data(), rotc);
  rotor::convert_rotc(rotc, rotc, unit);
  rotor::print_double_array(rotc, 3);
  std::fputc('\n', stdout);
}

// What the options ask for, for one frame.
void print_frame(const Geometry& g, const Options& options, bool first) {
  switch (options.mode) {
    case Options::Mode::constants:
      print_constants(g, options.unit);
      break;
    case Options::Mode::isotopologues:
      print_isotopologues(g, options.unit);
      break;
    case Options::Mode::report:
      if (!first) {
        std::fputc('\n', stdout);  // a blank line between the blocks of frames
      }
      print_report(g);
      break;
  }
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
  const std::unique_ptr<rotor::FrameReader> input = open_input(options.file);
  Geometry g;
  if (!options.all_frames) {
    input->next(g.symbols, g.masses, g.coords, options.natoms, ndim);
    print_frame(g, options, true);
    return flush_stdout();
  }
  // Each line goes out as its frame is done, so a long trajectory streams;
  // a failed write stops the reading at once.
  for (bool first = true; input->next(g.symbols, g.masses, g.coords, options.natoms, ndim);
       first = false) {
    print_frame(g, options, first);
    if (std::ferror(stdout)) {
      break;
    }
  }
  return flush_stdout();
}

}  // namespace app
