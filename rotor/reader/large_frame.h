// One frame too large for a piece, for the threaded reader: its header
// read by one thread, its atom lines parsed by all threads straight into
// one set of arrays, window after window. Atom k is line (first atom line
// + k) of the file, so every message carries the line number one thread
// would give. Internal to the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "rotor/io/huge_pages.h"
#include "rotor/io/line_source.h"
#include "rotor/physics/inertia_sums.h"
#include "rotor/reader/threaded_read.h"
#include "rotor/reader/window.h"
#include "rotor/xyz/atom_line.h"

namespace rotor::detail {

// The arrays of a frame too large for a window. Left uninitialised, so that
// the threads that parse the atoms are the first to touch each page and the
// kernel supplies the pages to all of them at once.
class LargeArrays {
 public:
  std::size_t capacity() const { return capacity_; }

  // Room for `atoms`, keeping the first `kept`.
  void reserve(std::size_t atoms, std::size_t kept, std::int32_t ndim) {
    if (atoms <= capacity_) {
      return;
    }
    const auto stride = static_cast<std::size_t>(ndim);
    replace(symbols_, atoms, kept);
    replace(masses_, atoms, kept);
    replace(coords_, atoms * stride, kept * stride);
    capacity_ = atoms;
  }

  char* symbols() { return symbols_.get(); }
  double* masses() { return masses_.get(); }
  double* coords() { return coords_.get(); }

 private:
  template <typename T>
  static void replace(std::unique_ptr<T[]>& array, std::size_t size, std::size_t kept) {
    std::unique_ptr<T[]> bigger(new T[size]);  // default-initialised: untouched
    advise_huge_pages(bigger.get(), size * sizeof(T));
    if (kept > 0) {
      std::memcpy(bigger.get(), array.get(), kept * sizeof(T));
    }
    array = std::move(bigger);
  }

  std::unique_ptr<char[]> symbols_;
  std::unique_ptr<double[]> masses_;
  std::unique_ptr<double[]> coords_;
  std::size_t capacity_ = 0;
};

class LargeFrame {
 public:
  // Reads the frame at r.offset, larger than a piece of small frames, and
  // hands it to the work with the reader's threads; r is left after it.
  // False at the end of the input.
  bool read(ThreadedRead& r);

 private:
  // Parses `natoms` atom lines from r.offset, r.line on, into arrays_,
  // leaving r.offset and r.line after them.
  void parse_atoms(ThreadedRead& r, Window& window, std::int32_t natoms, const AtomLine& atom);

  LargeArrays arrays_;
  // With FrameOptions::constants_only, a frame of more than one block is
  // summed block by block: its sums so far, and the atom the arrays begin
  // at.
  bool summing_ = false;
  CentredSums sums_;
  std::size_t base_ = 0;
  // Windows only counted, with no newline lists, and worked on one at a
  // time: so they can be as large as the budget below, for few handovers
  // between the threads.
  std::unique_ptr<Window> window_;
  // One thread's lines, for the header and for a line longer than a window.
  std::unique_ptr<LineSource> lines_;
};

// The memory of a large frame's window.
inline constexpr std::size_t large_window_budget = std::size_t{32} << 20;

}  // namespace rotor::detail
