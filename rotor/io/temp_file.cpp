#include "rotor/io/temp_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "rotor/error.h"
#include "rotor/io/fail.h"

namespace rotor::detail {
namespace {

// A name made by mkstemp and unlinked before anything is written: for file
// systems without O_TMPFILE. The file is nameless an instant after it
// exists, and only a kill in that instant could leave it.
int unlinked_file(const std::string& dir) {
  std::string pattern = dir + "/rotconst-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) {
    unlink(name.data());
  }
  return fd;
}

}  // namespace

std::string TempFile::directory() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? std::string(dir) : std::string("/tmp");
}

TempFile::TempFile() : directory_(directory()) {
#ifdef O_TMPFILE
  fd_ = open(directory_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
#endif
  if (fd_ < 0) {
    fd_ = unlinked_file(directory_);
  }
  if (fd_ < 0) {
    fail_system("make a temporary file in", directory_, errno);
  }
}

TempFile::~TempFile() {
  if (fd_ >= 0) {
    close(fd_);
  }
}

std::uint64_t TempFile::append(const void* data, std::size_t bytes) {
  const std::uint64_t at = size_.fetch_add(bytes, std::memory_order_relaxed);
  const char* from = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t n = pwrite(fd_, from + done, bytes - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      fail_system("write a temporary file in", directory_, n < 0 ? errno : ENOSPC);
    }
    done += static_cast<std::size_t>(n);
  }
  return at;
}

void TempFile::read(std::uint64_t offset, void* data, std::size_t bytes) const {
  char* to = static_cast<char*>(data);
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t n = pread(fd_, to + done, bytes - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      fail_system("read a temporary file in", directory_, n < 0 ? errno : EIO);
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace rotor::detail
