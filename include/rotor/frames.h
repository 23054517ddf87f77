// rotor: frames of ensembles and trajectories, on one thread or several.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rotor/frame.h"
#include "rotor/threads.h"
#include "rotor/units.h"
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
// start of the input. The arrays keep their capacity, so once they have
// grown to the largest frame, reading allocates nothing.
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

  // From the next frame on, a frame of more than one block (sum_block_atoms
  // atoms, three coordinates each) is not held: its atoms go to `each`
  // block by block as they are read, and the frame next gives has its
  // count and no atoms (Frame::held() is false). Without kept fields only.
  void hand_blocks(BlockWork each);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// One frame, as read_frames hands it to the work, with where it was read.
struct FrameView : Frame {
  // The frames from 0, in file order.
  std::int64_t index = 0;
  // Threads the work may use on this frame, as calc_com takes them: the
  // reader's own for a frame it read on all of them, else 1.
  std::int32_t threads = 1;
  // With threads above 1, the reader's pool, free while the work runs on
  // this frame: lent to the sums, so they start no threads of their own.
  WorkerPool* pool = nullptr;
};

// The work done on each frame: it writes its text to `out`.
using FrameWork = std::function<void(const FrameView& frame, std::FILE* out)>;

struct FrameOptions {
  std::int32_t natoms = count_from_file;  // atoms of every frame, or from its count line
  std::int32_t ndim = 3;
  bool all_frames = false;  // every frame, or the first only
  // Threads as thread_count takes them; threads_default is one per usable
  // CPU for a regular file of 32 MiB or more, and one for anything else.
  // Input other than a regular file is read by one thread.
  std::int32_t threads = 1;
  // The pool to read with, or nullptr for one of the reader's own.
  WorkerPool* pool = nullptr;
  // Called between frames, and between the windows of a large frame.
  Interrupt interrupt;
  // With several threads, the bytes each one reads at a time (smaller for
  // tests of the handover between them).
  std::size_t chunk_bytes = std::size_t{2} << 20;
  // Keep each atom's symbol field as written (Frame::fields); the input
  // is then read on one thread.
  bool symbol_fields = false;
  // Read each title's dipole= (Frame::dipole); the input is then read on
  // one thread.
  bool title_dipole = false;
  // Set when the work needs only what it can sum block by block: a frame
  // of more than one block (sum_block_atoms atoms, three coordinates each)
  // is then not held, and its atoms go to on_block as they are parsed, on
  // one thread or several at once, each block once, all before the work
  // is called on the frame, which then has no atoms (Frame::held() is
  // false). Not with symbol_fields.
  BlockWork on_block;
};

// Reads the first frame, or every frame, of the input and calls `work` on
// each, as FrameReader reads them. Their text reaches `sink` in file order,
// frame by frame with one thread and a piece of the file at a time with
// several, so the output streams. With several threads the work runs on
// all of them at once (it must be safe to), and the results are those of
// one thread, bit for bit. An error, in the input or thrown by the work,
// is thrown after the text of every frame before it has reached the sink;
// it is the first in file order, with the message one thread gives.
void read_frames(const std::string& path, const FrameOptions& options, const FrameWork& work,
                 std::FILE* sink = stdout);

// The same over an open descriptor, read from where it stands, which stays
// the caller's; `name` stands for it in messages.
void read_frames(int fd, const std::string& name, const FrameOptions& options,
                 const FrameWork& work, std::FILE* sink = stdout);

// The constants in `unit` of the first frame, or of every frame, of the file
// at `path`, read as read_frames reads it with `options`: three per frame, in
// file order, each as rotational_constants gives them. Frames are read with
// three coordinates per atom, whatever options.ndim says. When memory for
// the constants runs out, the Error says "cannot write the result", with
// ENOMEM as its system_error.
std::vector<double> read_constants(const std::string& path, const FrameOptions& options, Unit unit);

}  // namespace rotor
