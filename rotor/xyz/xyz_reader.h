// The XYZ frame reader over a line source. Internal to the library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rotor/io/line_source.h"
#include "rotor/physics/inertia_sums.h"
#include "rotor/xyz.h"
#include "rotor/xyz/atom_line.h"

namespace rotor::detail {

// A frame's count and the layout its title gives its atom lines.
struct FrameHeader {
  std::int32_t natoms;
  Columns columns;
};

// Reads a frame's count line (parsed when natoms is count_from_file, passed
// over otherwise) and title line; nullopt when only blank lines are left
// before a frame that is not the first.
// With `dipole`, the title's dipole= is read into the columns too.
std::optional<FrameHeader> read_frame_header(LineSource& lines, std::string_view name,
                                             std::int32_t natoms, std::int32_t ndim, bool first,
                                             bool dipole = false);

// Sizes the three arrays for `atoms` atoms, keeping their capacity.
void size_frame(std::vector<char>& symbols, std::vector<double>& masses,
                std::vector<double>& coords, std::size_t atoms, std::int32_t ndim);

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
// into the three arrays, which end up holding exactly that many atoms.
// Before any frame but the first, blank lines are passed over, and false
// means the input holds nothing more. `input_size` is the whole input's size
// in bytes when it is known: it bounds how large the arrays are made.
// With `fields`, it ends up holding each atom's symbol field as written;
// with `dipole`, the title's dipole="X Y Z" in e angstrom, if it has one.
// With `sums`, a frame of more than one block of sums is not held: the
// arrays hold one block at a time, each summed about its own centroid into
// *sums as it fills (and *sums->blocks is then above 0); a smaller frame
// is read as without.
bool read_frame(LineSource& lines, std::string_view name, std::vector<char>& symbols,
                std::vector<double>& masses, std::vector<double>& coords, std::int32_t natoms,
                std::int32_t ndim, std::optional<std::uint64_t> input_size, bool first,
                std::vector<std::string>* fields = nullptr,
                std::optional<std::array<double, 3>>* dipole = nullptr,
                CentredSums* sums = nullptr);

}  // namespace rotor::detail
