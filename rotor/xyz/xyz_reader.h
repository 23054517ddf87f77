// The XYZ frame reader over a line source. Internal to the library.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rotor/frame.h"
#include "rotor/frame_reader.h"
#include "rotor/io/line_source.h"
#include "rotor/xyz.h"
#include "rotor/xyz/atom_line.h"
#include "rotor/xyz/extxyz.h"

namespace rotor::detail {

// A frame's count and the layout its title gives its atom lines.
struct FrameHeader {
  std::int32_t natoms;
  Columns columns;
};

// Reads a frame's count line (parsed when natoms is count_from_file, passed
// over otherwise) and title line; nullopt when only blank lines are left
// before a frame that is not the first.
// What `keys` asks for of the title is read into the columns too.
std::optional<FrameHeader> read_frame_header(LineSource& lines, std::string_view name,
                                             std::int32_t natoms, std::int32_t ndim, bool first,
                                             TitleKeys keys = {});

// What the title gave that `frame` takes: the dipole, in debye, and the
// energy.
void put_title_values(Frame& frame, const std::optional<std::array<double, 3>>& dipole,
                      std::optional<double> energy);

// The arrays of one frame, reused from frame to frame, so that once they
// have grown to the largest frame, reading allocates nothing.
struct FrameArrays {
  std::vector<std::uint8_t> elements;
  std::vector<double> masses;
  std::vector<double> coords;
  std::vector<std::string> fields;              // when kept
  std::optional<std::array<double, 3>> dipole;  // e angstrom, as read
  std::optional<double> energy;                 // hartree
  // The count of a frame handed over in blocks rather than held, or 0.
  std::int32_t handed = 0;

  // Sizes the arrays for `atoms` atoms, keeping their capacity.
  void size(std::size_t atoms, std::int32_t ndim);
  // The frame the arrays hold, with its dipole in debye; its spans view
  // the arrays.
  Frame frame(std::int32_t ndim) const;
};

// What read_frame reads besides the atoms' elements, masses and positions.
struct FrameExtras {
  bool fields = false;  // each atom's symbol field as written
  bool dipole = false;  // the title's dipole="X Y Z"
  bool energy = false;  // the title's energy, as title_energy reads it
  // Where a frame of more than one block goes, block by block, instead of
  // being held; not with fields.
  const BlockWork* blocks = nullptr;
};

// The bytes of the shortest atom line, without its newline: a one-letter
// symbol and one-digit coordinates, each after a blank ("H 0 0 0").
inline std::uint64_t shortest_atom_line(std::int32_t ndim) {
  return 2 * static_cast<std::uint64_t>(ndim) + 1;
}

// How many atoms `bytes` of atom lines can hold at most, each at least
// shortest_atom_line long. Bounds the arrays, so a huge count on a small
// file allocates nothing large. (An ndim below 1 is refused before anything
// is allocated.)
std::size_t max_atoms_in(std::uint64_t bytes, std::int32_t ndim);

// Reads the next frame from `lines`: its header, then that many atom lines,
// into `a`, which ends up holding exactly that many atoms. Before any frame
// but the first, blank lines are passed over, and false means the input
// holds nothing more. `input_size` is the whole input's size in bytes when
// it is known: it bounds how large the arrays are made.
bool read_frame(LineSource& lines, std::string_view name, FrameArrays& a, std::int32_t natoms,
                std::int32_t ndim, std::optional<std::uint64_t> input_size, bool first,
                const FrameExtras& extras = {});

}  // namespace rotor::detail
