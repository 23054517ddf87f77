// The XYZ frame reader over a line source. Internal to the library.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "rotor/line_source.h"

namespace rotor::detail {

// Reads the next frame from `lines`: a count line (parsed when natoms is
// count_from_file, passed over otherwise), a title line, and that many atom
// lines, into the three arrays, which end up holding exactly that many atoms.
// Before any frame but the first, blank lines are passed over, and false
// means the input holds nothing more. `input_size` is the whole input's size
// in bytes when it is known: it bounds how large the arrays are made.
bool read_frame(LineSource& lines, std::string_view name, std::vector<char>& symbols,
                std::vector<double>& masses, std::vector<double>& coords, std::int32_t natoms,
                std::int32_t ndim, std::optional<std::uint64_t> input_size, bool first);

}  // namespace rotor::detail
