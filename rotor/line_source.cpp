#include "rotor/line_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "rotor/fail.h"

namespace rotor::detail {

OpenFile::OpenFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
  if (fd_ < 0) {
    fail_system("open", path, errno);
  }
}

OpenFile::~OpenFile() {
  ::close(fd_);
}

LineSource::LineSource(int fd, std::string_view name, std::size_t block, std::int64_t first_line)
    : fd_(fd),
      name_(name),
      buffer_(new char[block]),
      capacity_(block),
      line_number_(first_line - 1) {
  origin_ = pos_ = end_ = buffer_.get();
}

bool LineSource::skip() {
  bool any = false;
  for (;;) {
    if (const void* nl = std::memchr(pos_, '\n', static_cast<std::size_t>(end_ - pos_))) {
      pos_ = static_cast<const char*>(nl) + 1;
      ++line_number_;
      return true;
    }
    any = any || pos_ != end_;
    pos_ = end_;
    if (!fill()) {
      line_number_ += any ? 1 : 0;
      return any;
    }
  }
}

bool LineSource::fill() {
  if (fd_ < 0) {
    return false;
  }
  const std::size_t held = static_cast<std::size_t>(end_ - pos_);
  base_ += static_cast<std::uint64_t>(pos_ - origin_);
  if (held == capacity_) {
    std::unique_ptr<char[]> bigger(new char[2 * capacity_]);
    std::memcpy(bigger.get(), pos_, held);
    buffer_ = std::move(bigger);
    capacity_ *= 2;
  } else if (held != 0 && pos_ != buffer_.get()) {
    std::memmove(buffer_.get(), pos_, held);
  }
  char* start = buffer_.get();
  origin_ = pos_ = start;
  end_ = start + held;
  for (;;) {
    const ssize_t got = ::read(fd_, start + held, capacity_ - held);
    if (got > 0) {
      end_ += got;
      return true;
    }
    if (got == 0) {
      return false;
    }
    if (errno != EINTR) {
      fail_system("read", name_, errno);
    }
  }
}

}  // namespace rotor::detail
