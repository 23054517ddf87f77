#include "rotor/xyz.h"

#include <charconv>
#include <string>
#include <vector>

#include "rotor/frame.h"
#include "rotor/frame_reader.h"
#include "rotor/io/decimal.h"

namespace rotor {

using detail::is_digit;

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

namespace {

// The symbol of each atom as read_xyz gives it: its field's first letter,
// past any mass number written before it.
void first_letters(const Frame& frame, std::vector<char>& symbols) {
  symbols.resize(frame.fields.size());
  for (std::size_t k = 0; k < frame.fields.size(); ++k) {
    const std::string& field = frame.fields[k];
    symbols[k] = field[field.find_first_not_of("0123456789")];
  }
}

void read_one(FrameReader& reader, std::vector<char>& symbols, std::vector<double>& masses,
              std::vector<double>& coords, std::int32_t natoms, std::int32_t ndim) {
  reader.keep_fields();
  Frame frame;
  if (!reader.next(frame, natoms, ndim)) {
    return;
  }
  first_letters(frame, symbols);
  masses.assign(frame.masses.begin(), frame.masses.end());
  coords.assign(frame.positions.begin(), frame.positions.end());
}

}  // namespace

void parse_xyz(std::string_view text, std::string_view name, std::vector<char>& symbols,
               std::vector<double>& masses, std::vector<double>& coords, std::int32_t natoms,
               std::int32_t ndim) {
  FrameReader reader(text, std::string(name));
  read_one(reader, symbols, masses, coords, natoms, ndim);
}

void read_xyz(const std::string& filename, std::vector<char>& symbols, std::vector<double>& masses,
              std::vector<double>& coords, std::int32_t natoms, std::int32_t ndim) {
  FrameReader reader(filename);
  read_one(reader, symbols, masses, coords, natoms, ndim);
}

}  // namespace rotor
