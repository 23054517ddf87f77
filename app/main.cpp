// rotconst: prints the rotational constants A B C in GHz of an XYZ geometry.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "rotor/rotor.h"

#ifndef ROTCONST_VERSION
#define ROTCONST_VERSION "unknown"
#endif

namespace {

constexpr int exit_error = 1;  // bad input, or the result could not be written
constexpr int exit_usage_error = 2;

constexpr const char* usage_text =
    "usage: rotconst FILE [NATOMS]\n"
    "prints the rotational constants A B C (GHz, largest first) of the XYZ geometry in FILE,\n"
    "from its first NATOMS atoms, or from as many as its first line says\n";

int fail_usage(const char* what, std::string_view text) {
  std::fprintf(stderr, "rotconst: %s, '%.*s'\n", what, static_cast<int>(text.size()), text.data());
  return exit_usage_error;
}

// Output is buffered, so a full disk shows only when it is flushed.
int flush_stdout() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "rotconst: cannot write the result: %s\n", std::strerror(errno));
    return exit_error;
  }
  return 0;
}

int run(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(usage_text, stderr);
    return exit_usage_error;
  }
  const std::string_view first = argv[1];
  if (first == "-h" || first == "--help") {
    std::fputs(usage_text, stdout);
    return flush_stdout();
  }
  if (first == "--version") {
    std::puts("rotconst " ROTCONST_VERSION);
    return flush_stdout();
  }
  if (first.size() > 1 && first[0] == '-') {
    return fail_usage("unknown option", first);
  }

  std::int32_t natoms = rotor::count_from_file;
  if (argc > 2) {
    const std::optional<std::int32_t> count = rotor::parse_atom_count(argv[2]);
    if (!count) {
      return fail_usage("atom count must be an integer from 1 to 2147483647", argv[2]);
    }
    natoms = *count;
  }

  constexpr std::int32_t ndim = 3;
  std::vector<char> symbols;
  std::vector<double> masses;
  std::vector<double> coords;
  rotor::read_xyz(argv[1], symbols, masses, coords, natoms, ndim);
  natoms = static_cast<std::int32_t>(symbols.size());

  double com[3];
  double rotc[3];
  rotor::calc_com(coords.data(), masses.data(), com, natoms, ndim);
  rotor::calc_rotc(masses.data(), coords.data(), com, rotc, natoms, ndim);
  rotor::print_double_array(rotc, 3);
  std::fputc('\n', stdout);
  return flush_stdout();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const rotor::Error& e) {
    std::fprintf(stderr, "rotconst: %s\n", e.what());
  } catch (const std::bad_alloc&) {
    std::fputs("rotconst: out of memory\n", stderr);
  }
  return exit_error;
}
