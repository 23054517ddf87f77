#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rotor/frame_reader.h"
#include "rotor/io/line_source.h"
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
  detail::FrameExtras extras;
  BlockWork blocks;
  detail::FrameArrays arrays;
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

bool FrameReader::next(Frame& frame, std::int32_t natoms, std::int32_t ndim) {
  State& s = *state_;
  const bool first = !s.started;
  s.started = true;
  if (!detail::read_frame(s.lines, s.name, s.arrays, natoms, ndim, s.size, first, s.extras)) {
    return false;
  }
  frame = s.arrays.frame(ndim);
  return true;
}

void FrameReader::keep_fields() {
  state_->extras.fields = true;
}

void FrameReader::read_dipoles() {
  state_->extras.dipole = true;
}

void FrameReader::read_energies() {
  state_->extras.energy = true;
}

void FrameReader::hand_blocks(BlockWork each) {
  State& s = *state_;
  s.blocks = std::move(each);
  s.extras.blocks = s.blocks ? &s.blocks : nullptr;
}

}  // namespace rotor
