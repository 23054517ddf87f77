// rotor: the frames of ensembles and trajectories, read on one thread or
// several, each handed to the caller's work as it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "rotor/frame.h"
#include "rotor/frame_reader.h"
#include "rotor/qc_output.h"
#include "rotor/units.h"
#include "rotor/worker_pool.h"
#include "rotor/xyz.h"

namespace rotor {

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
  // Read each title's dipole= (Frame::dipole), as FrameReader::read_dipoles
  // does.
  bool title_dipole = false;
  // Read each title's energy (Frame::energy), as FrameReader::read_energies
  // does.
  bool title_energy = false;
  // Set when the work needs only what it can sum block by block: a frame
  // of more than one block (sum_block_atoms atoms, three coordinates each)
  // is then not held, and its atoms go to on_block as they are parsed, on
  // one thread or several at once, each block once, all before the work
  // is called on the frame, which then has no atoms (Frame::held() is
  // false). Not with symbol_fields.
  BlockWork on_block;
  // The layout of the input; by default told by its first bytes
  // (detect_format), and XYZ for input that is no regular file or that
  // natoms is given for. An
  // output of a quantum-chemistry program gives, with all_frames, every
  // geometry it prints, else its last, with what goes with it (qc_output.h),
  // on one thread.
  std::optional<QcFormat> format;
  // For such an output, the masses it gives itself, where it gives them,
  // rather than those an XYZ frame gives its elements.
  bool file_masses = false;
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
