// rotor: a molecule given as arrays in memory rather than as a file, checked
// as the reader checks a file's atoms, and its rotational constants as the
// program computes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "rotor/frame.h"
#include "rotor/worker_pool.h"

namespace rotor {

// The mass the reader gives each symbol field: masses[k] for fields[k]. A
// field that names no nuclide throws Error "atom K: WHAT, 'FIELD'", K from 1,
// with the reader's WHAT.
void symbol_masses(const std::string_view* fields, std::int32_t natoms, double* masses);

// Throws Error "atom K: ..." for what the reader refuses in a file: a
// coordinate that is not finite or beyond max_coordinate, a mass that is
// not a finite number above 0. Throws "a molecule needs at least one atom"
// for natoms < 1. Coordinates are three per atom.
// The frame must hold its atoms, with at least three coordinates each.
void check_atoms(const Frame& frame);

// A molecule of more atoms than this is summed in blocks of this many, each
// in atom order, and the blocks' sums are then added in block order, so
// that the sums come out the same, bit for bit, on any number of threads,
// and a reader need not hold such a molecule whole. One of up to this many
// atoms is one block: its sums are exactly the one-pass sums.
inline constexpr std::int64_t sum_block_atoms = 65536;

// The rotational constants in GHz, largest first, of the frame's atoms: the
// centre of mass, then calc_rotc, as the program does for a frame, so the
// bits are the program's; a frame of more than one block is summed block by
// block, as BlockedConstants sums it. `threads` as calc_com takes it, and
// `pool` too: the same bits for any.
void rotational_constants(const Frame& frame, double* rotc, int threads = 1,
                          WorkerPool* pool = nullptr);

// The rotational constants of a molecule that is never held whole, from
// its atoms handed over a block at a time, as FrameOptions::on_block hands
// them: the bits rotational_constants gives the whole molecule, whatever
// the order the blocks come in and the threads they come on.
class BlockedConstants {
 public:
  BlockedConstants();
  BlockedConstants(const BlockedConstants&) = delete;
  BlockedConstants& operator=(const BlockedConstants&) = delete;
  ~BlockedConstants();

  // Sums block `block` of the molecule, `atoms` (at most sum_block_atoms,
  // three coordinates each). Safe to call on several threads at once, for
  // different blocks.
  void add(std::size_t block, const Frame& atoms);
  // The constants in GHz, largest first, of the blocks added, which must
  // be every block of the molecule; then forgets them, for the next one.
  void take(double* rotc);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace rotor
