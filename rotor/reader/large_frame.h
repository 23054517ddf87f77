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
#include <string_view>
#include <vector>

#include "rotor/io/huge_pages.h"
#include "rotor/io/line_source.h"
#include "rotor/molecule.h"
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
    replace(elements_, atoms, kept);
    replace(masses_, atoms, kept);
    replace(coords_, atoms * stride, kept * stride);
    capacity_ = atoms;
  }

  std::uint8_t* elements() { return elements_.get(); }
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

  std::unique_ptr<std::uint8_t[]> elements_;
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
  // One frame's atom lines as they are parsed.
  struct Atoms {
    Atoms(ThreadedRead& r_, Window& window_, const AtomLine& atom_, std::int32_t natoms)
        : r(r_),
          window(window_),
          atom(atom_),
          wanted(static_cast<std::size_t>(natoms)),
          stride(static_cast<std::size_t>(r_.options.ndim)),
          ends(static_cast<std::size_t>(window_.chunks())) {}

    ThreadedRead& r;
    Window& window;
    const AtomLine& atom;
    std::size_t wanted;  // the frame's count
    std::size_t stride;  // doubles a row of coordinates
    std::size_t done = 0;
    // The atom of the first line of each chunk of the window, and where
    // the lines parsed in each chunk end.
    std::vector<std::size_t> first;
    std::vector<std::size_t> ends;
    std::size_t handing = 0;  // blocks being handed over
  };

  // Parses `natoms` atom lines from r.offset, r.line on, into arrays_,
  // leaving r.offset and r.line after them.
  void parse_atoms(ThreadedRead& r, Window& window, std::int32_t natoms, const AtomLine& atom);
  // Makes room in the arrays for atoms up to `atoms` of the frame.
  void make_room(const Atoms& a, std::size_t atoms);
  // Parses `line`, without its newline and CR, as atom k.
  void parse_atom(const Atoms& a, std::string_view line, std::size_t k);
  // The blocks of the arrays that are complete; with `last`, the block
  // the frame ends in too. None for a frame held whole.
  std::size_t complete_blocks(const Atoms& a, bool last) const;
  // Hands block b of the arrays to FrameOptions::on_block.
  void hand_block(const Atoms& a, std::size_t b);
  // Moves what follows the blocks just handed over to the front of the
  // arrays.
  void drop_blocks(Atoms& a);
  // Hands over the complete blocks, or with `last` all that are left, on
  // the reader's threads.
  void hand_blocks(Atoms& a, bool last);
  // Loads the window at r.offset, and finds the atom each chunk starts at.
  void load(Atoms& a);
  // Reads the atom line at r.offset alone: it is longer than the window.
  void parse_long_line(Atoms& a);
  // Parses the lines of the window on the reader's threads; the first
  // failure in file order is thrown. Returns the window bytes taken.
  std::size_t parse_window(Atoms& a);
  // At the end of the input, `taken` bytes into the window: the last line,
  // if it has no newline, and the count checked.
  void parse_last_line(Atoms& a, std::size_t taken);

  LargeArrays arrays_;
  // With FrameOptions::on_block, a frame of more than one block is handed
  // over block by block and not held; the arrays then begin at atom base_.
  bool handing_ = false;
  std::size_t base_ = 0;
  // The window the atom lines are read through, made for the first large
  // frame and kept: as large as the budget below allows, since every
  // window costs the threads two handovers (its load, then its parse).
  std::unique_ptr<Window> window_;
  // One thread's lines, for the header and for a line longer than a window.
  std::unique_ptr<LineSource> lines_;
};

// The memory of a large frame's window.
inline constexpr std::size_t large_window_budget = std::size_t{32} << 20;

}  // namespace rotor::detail
