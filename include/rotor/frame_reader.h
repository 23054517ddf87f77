// rotor: the frames of an XYZ file or text, one after another, on one
// thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "rotor/frame.h"
#include "rotor/xyz.h"

namespace rotor {

// Takes block `block` of a frame's atoms: atoms [block * sum_block_atoms,
// ...) of it, at most sum_block_atoms of them, as a Frame of their own.
using BlockWork = std::function<void(std::size_t block, const Frame& atoms)>;

// The frames of an XYZ file or text, one after another, in one pass over the
// input with one block buffer. Each call of next reads one frame as read_xyz
// reads the first: a count line, a title line and the atom lines. Before
// each frame after the first, blank lines are passed over; next returns
// false when nothing else is left. Line numbers in messages count from the
// start of the input. The reader's arrays keep their capacity, so once they
// have grown to the largest frame, reading allocates nothing.
class FrameReader {
 public:
  // Opens the file at `path`; it is closed with the reader.
  explicit FrameReader(const std::string& path);
  // Reads the open descriptor `fd`, which stays the caller's, named `name`
  // in messages, in reads of up to `block` bytes (smaller blocks are for
  // tests of the refill).
  FrameReader(int fd, std::string name, std::size_t block = std::size_t{1} << 20);
  // Reads text in memory, which must outlive the reader.
  FrameReader(std::string_view text, std::string name);
  FrameReader(const FrameReader&) = delete;
  FrameReader& operator=(const FrameReader&) = delete;
  ~FrameReader();

  // Reads the next frame of natoms atoms (count_from_file: as many as its
  // count line says) into the reader's arrays and points `frame` at them,
  // until the next call; false at the end of the input. The frame has its
  // masses, positions and elements, and what the calls below ask for.
  bool next(Frame& frame, std::int32_t natoms, std::int32_t ndim);

  // From the next frame on, also keeps each atom's symbol field as written
  // (Frame::fields).
  void keep_fields();

  // From the next frame on, also reads each title's dipole="X Y Z", as ASE
  // writes a calculator's dipole in e angstrom, into Frame::dipole in
  // debye; a malformed one is an error at its title line.
  void read_dipoles();

  // From the next frame on, also reads each title's energy into
  // Frame::energy in hartree: a title that is one number or starts with
  // "energy:" and a number (CREST, xtb; hartree), or an extended-XYZ
  // energy= (ASE; eV). An energy that is not a finite number is an error at
  // its title line; a title without one gives a frame without an energy.
  void read_energies();

  // From the next frame on, a frame of more than one block (sum_block_atoms
  // atoms, three coordinates each) is not held: its atoms go to `each`
  // block by block as they are read, and the frame next gives has its
  // count and no atoms (Frame::held() is false). Without kept fields only.
  void hand_blocks(BlockWork each);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace rotor
