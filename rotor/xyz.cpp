#include <sys/mman.h>

#include <algorithm>
#include <string>

#include "rotor/decimal.h"
#include "rotor/fail.h"
#include "rotor/line_source.h"
#include "rotor/nuclide_data.h"
#include "rotor/rotor.h"
#include "rotor/xyz_reader.h"

namespace rotor {
namespace {

using detail::fail;
using detail::is_digit;
using detail::LineSource;
using detail::parse_coordinate;

// Without a known size, arrays start this large and double as atoms arrive.
constexpr std::size_t initial_atoms = std::size_t{1} << 16;

// Sizes an array before its pages are first touched, and asks for huge
// pages: filling hundreds of megabytes in 4 KiB pages costs the kernel
// several times more than the parsing that fills them. Capacity is kept, so
// frames after the largest one allocate nothing.
template <typename T>
void grow(std::vector<T>& v, std::size_t n) {
  if (n > v.capacity()) {
    v.reserve(n);
    detail::advise_huge_pages(v.data(), n * sizeof(T));
  }
  v.resize(n);
}

}  // namespace

std::optional<std::int32_t> parse_atom_count(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && blank(text.back())) {
    text.remove_suffix(1);
  }
  if (text.empty() || !is_digit(text.front())) {
    return std::nullopt;
  }
  std::int32_t count = 0;
  const auto [stop, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (ec != std::errc() || stop != text.data() + text.size() || count < 1) {
    return std::nullopt;
  }
  return count;
}

namespace detail {

void advise_huge_pages(void* data, std::size_t bytes) {
  constexpr std::uintptr_t huge = std::uintptr_t{1} << 21;  // 2 MiB, x86-64
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + huge - 1) & ~(huge - 1);
  const std::uintptr_t last = (begin + bytes) & ~(huge - 1);
  if (last > first) {
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
}

std::optional<std::int32_t> read_frame_header(LineSource& lines, std::string_view name,
                                              std::int32_t natoms, std::int32_t ndim, bool first) {
  if (ndim < 1) {
    throw Error("read_xyz needs at least 1 coordinate per atom, got " + std::to_string(ndim));
  }
  if (natoms < 0) {
    throw Error("read_xyz needs a positive atom count, got " + std::to_string(natoms));
  }
  std::string_view line;
  if (first) {
    // The count line is held only if it is to be read.
    const bool got = natoms == count_from_file ? lines.next(line) : lines.skip();
    if (!got) {
      fail(name, 1, "file is empty");
    }
  } else {
    do {
      if (!lines.next(line)) {
        return std::nullopt;
      }
    } while (is_blank(line));
  }
  if (natoms == count_from_file) {
    const std::optional<std::int32_t> count = parse_atom_count(line);
    if (!count) {
      fail(name, lines.line_number(), "atom count must be an integer from 1 to 2147483647", line);
    }
    natoms = *count;
  }
  lines.skip();
  return natoms;
}

void size_frame(std::vector<char>& symbols, std::vector<double>& masses,
                std::vector<double>& coords, std::size_t atoms, std::int32_t ndim) {
  grow(symbols, atoms);
  grow(masses, atoms);
  grow(coords, atoms * static_cast<std::size_t>(ndim));
}

bool read_frame(LineSource& lines, std::string_view name, std::vector<char>& symbols,
                std::vector<double>& masses, std::vector<double>& coords, std::int32_t natoms,
                std::int32_t ndim, std::optional<std::uint64_t> input_size, bool first) {
  const std::optional<std::int32_t> count = read_frame_header(lines, name, natoms, ndim, first);
  if (!count) {
    return false;
  }
  const auto wanted = static_cast<std::size_t>(*count);
  const std::size_t room =
      input_size ? max_atoms_in(*input_size - std::min(*input_size, lines.consumed()), ndim)
                 : initial_atoms;
  size_frame(symbols, masses, coords, std::min(wanted, room), ndim);
  const detail::AtomLine atom(name, ndim);
  const auto stride = static_cast<std::size_t>(ndim);
  std::string_view line;
  for (std::int32_t i = 0; i < *count; ++i) {
    if (!lines.next(line)) {
      fail(name, lines.line_number() + 1,
           "expected " + std::to_string(*count) + " atoms, found " + std::to_string(i));
    }
    const auto k = static_cast<std::size_t>(i);
    if (k == symbols.size()) {
      size_frame(symbols, masses, coords, std::min(wanted, std::max(2 * k, initial_atoms)), ndim);
    }
    atom.parse(line, lines.line_number(), symbols[k], masses[k], coords.data() + k * stride);
  }
  return true;
}

std::size_t max_atoms_in(std::uint64_t bytes, std::int32_t ndim) {
  return ndim < 1 ? 0
                  : static_cast<std::size_t>(bytes / (2 * static_cast<std::uint64_t>(ndim) + 1));
}

}  // namespace detail
}  // namespace rotor
