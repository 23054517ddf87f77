// Extended XYZ, the convention of ASE and libAtoms: a title line of
// key=value pairs whose Properties key lays out the atom lines. Internal to
// the library.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "rotor/io/line_source.h"
#include "rotor/xyz/atom_line.h"

namespace rotor::detail {

// What a title is read for besides the layout of its atom lines.
struct TitleKeys {
  // dipole="X Y Z", as ASE writes a calculator's dipole, in e angstrom
  bool dipole = false;
  // the frame's energy, as title_energy reads it
  bool energy = false;
};

// Reads a frame's title line, which is free text, and gives the layout of
// its atom lines: plain unless the title holds a Properties key. A title is
// read as key=value pairs when it is at most max_field bytes long; a longer
// one holding "Properties=" is an error, since its layout cannot be known
// without holding it.
// What `keys` asks for is read too, into the columns; a malformed value is
// an error.
Columns read_title(LineSource& lines, std::string_view name, std::int32_t ndim,
                   TitleKeys keys = {});

// The layout that a title line in memory gives; throws Error at `line`.
Columns title_columns(std::string_view title, std::string_view name, std::int64_t line,
                      std::int32_t ndim, TitleKeys keys = {});

// The value of key `wanted` among the title's key=value pairs, with its
// quotes taken off; nullopt when the title has no such key.
std::optional<std::string_view> title_value(std::string_view title, std::string_view wanted);

}  // namespace rotor::detail
