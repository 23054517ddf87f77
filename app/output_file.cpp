#include "app/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "rotor/error.h"

namespace app {
namespace {

[[noreturn]] void fail(const std::string& path, int error) {
  throw rotor::Error("cannot write " + rotor::quote(path) + ": " + std::strerror(error));
}

// The directory a file of `path` goes in.
std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool is_directory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates a file of a name of its own beside `path`: hidden, the target's
// name (or its start) and six letters, so that it shows as the target's and no other
// program's. Opened as open(..., 0666) opens it, unlike mkstemp's 0600, so
// that the umask and a default ACL decide its mode. Returns the descriptor,
// or -1 with errno.
int create_beside(const std::string& path, std::string& name) {
  static std::atomic<unsigned long long> counter{0};
  constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  constexpr unsigned long long count = sizeof letters - 1;
  const std::size_t slash = path.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  // At most 200 bytes of the name, so that a name near NAME_MAX (255)
  // still has a temporary.
  constexpr std::size_t most = 200;
  const std::string prefix = path.substr(0, start) + "." + path.substr(start, most) + ".";
  // Another process may hold a name: a few tries with other letters.
  constexpr int tries = 100;
  for (int t = 0; t < tries; ++t) {
    unsigned long long seed = static_cast<unsigned long long>(
                                  std::chrono::steady_clock::now().time_since_epoch().count()) ^
                              (static_cast<unsigned long long>(::getpid()) << 40) ^
                              (counter.fetch_add(1) * 0x9e3779b97f4a7c15ULL);
    name = prefix;
    for (int k = 0; k < 6; ++k) {
      name += letters[seed % count];
      seed /= count;
    }
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  return -1;
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  const int fd = create_beside(path_, temporary_);
  if (fd < 0) {
    fail(path_, errno);
  }
  stream_ = ::fdopen(fd, "w");
  if (stream_ == nullptr) {
    const int error = errno;
    ::close(fd);
    ::unlink(temporary_.c_str());
    fail(path_, error);
  }
}

OutputFile::~OutputFile() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
  }
  if (!committed_) {
    ::unlink(temporary_.c_str());
  }
}

void OutputFile::close() {
  // A write that failed before set errno, which nothing since has had a
  // reason to change; a flush that fails now sets it again.
  const int earlier = errno;
  std::FILE* f = std::exchange(stream_, nullptr);
  int error = 0;
  if (std::fflush(f) != 0) {
    error = errno;
  } else if (std::ferror(f)) {
    error = earlier != 0 ? earlier : EIO;
  }
  if (std::fclose(f) != 0 && error == 0) {
    error = errno;
  }
  if (error != 0) {
    fail(path_, error);
  }
}

void OutputFile::commit() {
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    fail(path_, errno);
  }
  committed_ = true;
}

std::string output_path_fault(const std::string& path) {
  if (path.empty()) {
    return "needs a file name";
  }
  if (path.back() == '/' || is_directory(path)) {
    return "needs a file name, not a directory";
  }
  if (!is_directory(directory_of(path))) {
    return "needs a directory that exists";
  }
  return "";
}

void check_output_path(const std::string& path) {
  if (is_directory(path)) {
    fail(path, EISDIR);
  }
  // The effective IDs, which the writing will have.
  if (::faccessat(AT_FDCWD, directory_of(path).c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    fail(path, errno);
  }
}

}  // namespace app
