#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <optional>

#include "rotor/frames.h"
#include "rotor/io/line_source.h"
#include "rotor/physics/inertia_sums.h"
#include "rotor/units.h"
#include "rotor/xyz/xyz_reader.h"

namespace rotor {

struct FrameReader::State {
  State(std::string_view text, std::string source_name)
      : name(std::move(source_name)), size(text.size()), lines(text) {}
  State(int fd, std::string source_name, std::size_t block,
        std::unique_ptr<detail::OpenFile> opened = nullptr)
      : name(std::move(source_name)),
        file(std::move(opened)),
        size(regular_size(fd)),
        start(size ? position(fd) : 0),
        lines(fd, name, size ? detail::fitted_block(block, *size, start) : block) {
    if (size) {
      lines.expect_size(*size, start);
    }
  }

  static std::optional<std::uint64_t> regular_size(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
      return static_cast<std::uint64_t>(info.st_size);
    }
    return std::nullopt;
  }

  static std::uint64_t position(int fd) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    return at < 0 ? 0 : static_cast<std::uint64_t>(at);
  }

  std::string name;
  std::unique_ptr<detail::OpenFile> file;  // when the reader opened it
  std::optional<std::uint64_t> size;       // known for text and regular files
  std::uint64_t start = 0;                 // where reading a file began
  detail::LineSource lines;
  bool started = false;
  bool dipoles = false;
  std::optional<std::array<double, 3>> dipole;  // e angstrom, then debye
  bool summing = false;
  detail::CentredSums sums;
  bool summed = false;
  double constants[3] = {0, 0, 0};

  // The constants of a frame that was summed rather than held.
  void take_sums() {
    summed = summing && sums.blocks > 0;
    if (summed) {
      detail::constants_of_sums(sums, constants);
    }
  }

  // Turns the dipole just read from e angstrom into debye.
  void in_debye() {
    if (dipole) {
      for (double& d : *dipole) {
        d *= debye_per_e_angstrom;
      }
    }
  }
};

FrameReader::FrameReader(const std::string& path) {
  auto file = std::make_unique<detail::OpenFile>(path);
  const int fd = file->fd();
  state_ = std::make_unique<State>(fd, path, detail::block_size, std::move(file));
}

FrameReader::FrameReader(int fd, std::string name, std::size_t block)
    : state_(std::make_unique<State>(fd, std::move(name), block)) {}

FrameReader::FrameReader(std::string_view text, std::string name)
    : state_(std::make_unique<State>(text, std::move(name))) {}

FrameReader::~FrameReader() = default;

bool FrameReader::next(std::vector<char>& symbols, std::vector<double>& masses,
                       std::vector<double>& coords, std::int32_t natoms, std::int32_t ndim) {
  State& s = *state_;
  const bool first = !s.started;
  s.started = true;
  if (!detail::read_frame(s.lines, s.name, symbols, masses, coords, natoms, ndim, s.size, first,
                          nullptr, s.dipoles ? &s.dipole : nullptr,
                          s.summing ? &s.sums : nullptr)) {
    return false;
  }
  s.in_debye();
  s.take_sums();
  return true;
}

void FrameReader::sum_large_frames() {
  state_->summing = true;
}

const double* FrameReader::constants() const {
  return state_->summed ? state_->constants : nullptr;
}

std::int32_t FrameReader::summed_atoms() const {
  return static_cast<std::int32_t>(state_->sums.atoms);
}

void FrameReader::read_dipoles() {
  state_->dipoles = true;
}

const double* FrameReader::dipole() const {
  return state_->dipole ? state_->dipole->data() : nullptr;
}

bool FrameReader::next(std::vector<char>& symbols, std::vector<double>& masses,
                       std::vector<double>& coords, std::vector<std::string>& fields,
                       std::int32_t natoms, std::int32_t ndim) {
  State& s = *state_;
  const bool first = !s.started;
  s.started = true;
  if (!detail::read_frame(s.lines, s.name, symbols, masses, coords, natoms, ndim, s.size, first,
                          &fields, s.dipoles ? &s.dipole : nullptr)) {
    return false;
  }
  s.in_debye();
  return true;
}

void parse_xyz(std::string_view text, std::string_view name, std::vector<char>& symbols,
               std::vector<double>& masses, std::vector<double>& coords, std::int32_t natoms,
               std::int32_t ndim) {
  FrameReader(text, std::string(name)).next(symbols, masses, coords, natoms, ndim);
}

void read_xyz(const std::string& filename, std::vector<char>& symbols, std::vector<double>& masses,
              std::vector<double>& coords, std::int32_t natoms, std::int32_t ndim) {
  FrameReader(filename).next(symbols, masses, coords, natoms, ndim);
}

}  // namespace rotor
