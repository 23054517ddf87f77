#include "app/constants_in.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "app/option_table.h"
#include "rotor/error.h"
#include "rotor/spcat_par.h"

namespace app {
namespace {

constexpr const char* constants_text =
    "constants must be A,B,C in MHz, A >= B >= C > 0 (inf,B,B for a linear molecule), or an "
    "SPFIT/SPCAT .par or .var file";

// A finite number, or inf where `inf_allowed`, the whole text.
std::optional<double> constant(std::string_view text, bool inf_allowed) {
  if (inf_allowed && text == "inf") {
    return INFINITY;
  }
  return finite_number(text);
}

bool parameter_file(std::string_view text) {
  struct stat st {};
  return text.ends_with(".par") || text.ends_with(".var") ||
         (!text.empty() && ::stat(std::string(text).c_str(), &st) == 0 && S_ISREG(st.st_mode));
}

[[noreturn]] void fail_read(int err) {
  throw rotor::Error(std::string("cannot read '<stdin>': ") + std::strerror(err), err);
}

// Reads one byte of `fd` into `c`: false at the end.
bool read_byte(int fd, char& c) {
  for (;;) {
    const ssize_t n = ::read(fd, &c, 1);
    if (n >= 0) {
      return n == 1;
    }
    if (errno != EINTR) {
      fail_read(errno);
    }
  }
}

}  // namespace

void store_constants_in(std::string_view text, Options& options) {
  if (parameter_file(text)) {
    options.constants_par = std::string(text);
    options.geometry.constants.reset();
    return;
  }
  std::array<double, 3> abc{};
  std::string_view rest = text;
  for (std::size_t g = 0; g < 3; ++g) {
    const std::size_t comma = g < 2 ? rest.find(',') : rest.size();
    const std::optional<double> value =
        comma == std::string_view::npos ? std::nullopt : constant(rest.substr(0, comma), g == 0);
    if (!value) {
      fail_usage(constants_text, text);
    }
    abc[g] = *value;
    rest = comma < rest.size() ? rest.substr(comma + 1) : std::string_view();
  }
  // A linear molecule has one constant, B.
  if (!(abc[0] >= abc[1] && abc[1] >= abc[2] && abc[2] > 0.0) ||
      (std::isinf(abc[0]) && abc[1] != abc[2])) {
    fail_usage(constants_text, text);
  }
  options.geometry.constants = abc;
  options.constants_par.clear();
}

void check_constants_in(const Options& options) {
  if (!options.constants_par.empty() && options.mode == Options::Mode::spectrum &&
      (options.distortion_auto ||
       options.spectrum.distortion.reduction != rotor::Reduction::none)) {
    fail_usage(
        "--constants with a .par or .var gives the distortion constants: not with "
        "--distortion",
        "--distortion");
  }
}

Options with_constants_in(const Options& options) {
  Options out = options;
  if (options.constants_par.empty()) {
    return out;
  }
  const rotor::SpcatParameters p = rotor::read_spcat_par(options.constants_par);
  out.geometry.constants = std::array<double, 3>{p.mhz[0], p.mhz[1], p.mhz[2]};
  // Q is the rigid rotor's: --partition takes the constants alone.
  if (options.mode == Options::Mode::spectrum) {
    out.spectrum.distortion = p.distortion;
  }
  return out;
}

GeometryInput::GeometryInput() {
  struct stat st {};
  if (::fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode)) {
    const off_t at = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
    empty_ = at >= 0 && at >= st.st_size;
    return;
  }
  char first = 0;
  if (!read_byte(STDIN_FILENO, first)) {
    empty_ = true;
    return;
  }
  // A pipe cannot be read again: its first byte and the rest go to a
  // spool, which the reader reads as it would the pipe.
  spool_ = std::tmpfile();
  if (spool_ == nullptr || std::fputc(first, spool_) == EOF) {
    fail_read(errno);
  }
  char block[1 << 16];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, block, sizeof block);
    if (n == 0) {
      break;
    }
    if (n < 0 && errno != EINTR) {
      fail_read(errno);
    }
    if (n > 0 &&
        std::fwrite(block, 1, static_cast<std::size_t>(n), spool_) != static_cast<std::size_t>(n)) {
      fail_read(errno);
    }
  }
  if (std::fflush(spool_) != 0 || std::fseek(spool_, 0, SEEK_SET) != 0) {
    fail_read(errno);
  }
  fd_ = fileno(spool_);
}

GeometryInput::~GeometryInput() {
  if (spool_ != nullptr) {
    std::fclose(spool_);
  }
}

void check_without_geometry(const Options& options) {
  if (options.mode != Options::Mode::spectrum) {
    return;
  }
  if (options.geometry.dipole == rotor::DipoleSource::input_axes) {
    fail_usage("--dipole-xyz needs a geometry's axes; FILE - is empty: give --dipole MA,MB,MC",
               "--dipole-xyz");
  }
  if (options.geometry.dipole != rotor::DipoleSource::given) {
    fail_usage("--constants without a geometry (FILE - empty) needs --dipole MA,MB,MC",
               "--constants");
  }
  if (options.distortion_auto) {
    fail_usage("--distortion auto needs a geometry's Hessian; FILE - is empty", "--distortion");
  }
}

}  // namespace app
