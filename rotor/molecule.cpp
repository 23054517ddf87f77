#include "rotor/molecule.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "rotor/fail.h"
#include "rotor/rotor.h"

namespace rotor {
namespace {

[[noreturn]] void fail_atom(std::int32_t k, std::string_view what) {
  throw Error("atom " + std::to_string(k + 1) + ": " + std::string(what));
}

// The constants of each frame, as doubles in file order: a memory stream is
// the sink, so the threads' output goes through the same ordering as text.
class BinarySink {
 public:
  BinarySink() : stream_(::open_memstream(&data_, &size_)) {
    if (stream_ == nullptr) {
      throw std::bad_alloc();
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
      throw std::bad_alloc();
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

void symbol_masses(const std::string_view* fields, std::int32_t natoms, double* masses) {
  for (std::int32_t k = 0; k < natoms; ++k) {
    Nuclide nuclide;
    const SymbolFault fault = parse_symbol(fields[k], nuclide);
    if (fault != SymbolFault::none) {
      fail_atom(k, std::string(symbol_fault_text(fault)) + ", " + quote(fields[k]));
    }
    masses[k] = nuclide.mass;
  }
}

void check_atoms(const double* masses, const double* coords, std::int32_t natoms) {
  if (natoms < 1) {
    throw Error("a molecule needs at least one atom");
  }
  for (std::int32_t k = 0; k < natoms; ++k) {
    if (!(std::isfinite(masses[k]) && masses[k] > 0.0)) {
      fail_atom(k, "mass must be a finite number above 0 (in u)");
    }
    for (int j = 0; j < 3; ++j) {
      const double x = coords[3 * static_cast<std::size_t>(k) + static_cast<std::size_t>(j)];
      if (!std::isfinite(x)) {
        fail_atom(k, "coordinate is not a finite number");
      }
      if (std::fabs(x) > max_coordinate) {
        fail_atom(k, "coordinate is beyond 1e100 in magnitude");
      }
    }
  }
}

void rotational_constants(const double* masses, const double* coords, std::int32_t natoms,
                          double* rotc, int threads) {
  double com[3];
  calc_com(coords, masses, com, natoms, 3, threads);
  calc_rotc(masses, coords, com, rotc, natoms, 3, threads);
}

std::vector<double> read_constants(const std::string& path, const FrameOptions& options,
                                   Unit unit) {
  BinarySink sink;
  const FrameWork work = [unit](const FrameView& f, std::FILE* out) {
    double rotc[3];
    rotational_constants(f.masses, f.coords, f.natoms, rotc, f.threads);
    convert_rotc(rotc, rotc, unit);
    if (std::fwrite(rotc, sizeof rotc, 1, out) != 1) {
      throw std::bad_alloc();
    }
  };
  FrameOptions three = options;
  three.ndim = 3;
  read_frames(path, three, work, sink.stream());
  return sink.take();
}

}  // namespace rotor
