// The constants of the frames of a file, as numbers rather than text.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rotor/read_frames.h"
#include "rotor/io/fail.h"
#include "rotor/molecule.h"
#include "rotor/units.h"

namespace rotor {
namespace {

// The constants of each frame, as doubles in file order: a memory stream is
// the sink, so the threads' output goes through the same ordering as text.
// A memory stream fails only for want of memory, so each failure is given
// as ENOMEM, whatever errno was left.
class BinarySink {
 public:
  BinarySink() : stream_(::open_memstream(&data_, &size_)) {
    if (stream_ == nullptr) {
      detail::fail_write(ENOMEM);
    }
  }
  BinarySink(const BinarySink&) = delete;
  BinarySink& operator=(const BinarySink&) = delete;
  ~BinarySink() {
    if (stream_ != nullptr) {
      std::fclose(stream_);
    }
    std::free(data_);
  }
  std::FILE* stream() const { return stream_; }
  std::vector<double> take() {
    const bool failed = std::fclose(stream_) != 0;
    stream_ = nullptr;
    if (failed) {
      detail::fail_write(ENOMEM);
    }
    std::vector<double> values(size_ / sizeof(double));
    if (!values.empty()) {
      std::memcpy(values.data(), data_, values.size() * sizeof(double));
    }
    return values;
  }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* stream_;
};

}  // namespace

std::vector<double> read_constants(const std::string& path, const FrameOptions& options,
                                   Unit unit) {
  BinarySink sink;
  BlockedConstants blocked;
  const FrameWork work = [unit, &blocked](const FrameView& f, std::FILE* out) {
    double rotc[3];
    if (f.held()) {
      rotational_constants(f, rotc, f.threads, f.pool);
    } else {
      blocked.take(rotc);
    }
    convert_rotc(rotc, rotc, unit);
    if (std::fwrite(rotc, sizeof rotc, 1, out) != 1) {
      detail::fail_write(ENOMEM);
    }
  };
  FrameOptions three = options;
  three.ndim = 3;
  three.on_block = [&blocked](std::size_t block, const Frame& atoms) { blocked.add(block, atoms); };
  read_frames(path, three, work, sink.stream());
  return sink.take();
}

}  // namespace rotor
