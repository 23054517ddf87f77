#include "app/modes.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "rotor/rotor.h"

namespace app {
namespace {

constexpr std::int32_t ndim = 3;

// Standard input is named so in messages.
constexpr const char* stdin_name = "<stdin>";

std::unique_ptr<rotor::FrameReader> open_input(const std::string& file) {
  if (file == "-") {
    return std::make_unique<rotor::FrameReader>(STDIN_FILENO, stdin_name);
  }
  return std::make_unique<rotor::FrameReader>(file);
}

// The arrays of one frame, reused from frame to frame.
struct Geometry {
  std::vector<char> symbols;
  std::vector<double> masses;
  std::vector<double> coords;
};

void print_constants(const Geometry& g, rotor::Unit unit) {
  const auto natoms = static_cast<std::int32_t>(g.symbols.size());
  double com[3];
  double rotc[3];
  rotor::calc_com(g.coords.data(), g.masses.data(), com, natoms, ndim);
  rotor::calc_rotc(g.masses.data(), g.coords.data(), com, rotc, natoms, ndim);
  rotor::convert_rotc(rotc, rotc, unit);
  rotor::print_double_array(rotc, 3);
  std::fputc('\n', stdout);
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
    print_constants(g, options.unit);
    return flush_stdout();
  }
  // Each line goes out as its frame is done, so a long trajectory streams;
  // a failed write stops the reading at once.
  while (input->next(g.symbols, g.masses, g.coords, options.natoms, ndim)) {
    print_constants(g, options.unit);
    if (std::ferror(stdout)) {
      break;
    }
  }
  return flush_stdout();
}

}  // namespace app
