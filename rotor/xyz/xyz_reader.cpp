#include <algorithm>
#include <limits>
#include <string>

#include "rotor/elements.h"
#include "rotor/error.h"
#include "rotor/io/decimal.h"
#include "rotor/io/fail.h"
#include "rotor/io/huge_pages.h"
#include "rotor/io/line_bytes.h"
#include "rotor/io/line_source.h"
#include "rotor/molecule.h"
#include "rotor/physics/nuclide_data.h"
#include "rotor/units.h"
#include "rotor/xyz.h"
#include "rotor/xyz/atom_line.h"
#include "rotor/xyz/extxyz.h"
#include "rotor/xyz/xyz_reader.h"

namespace rotor {
namespace {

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

namespace detail {
namespace {

// What a count line held.
enum class CountLine { count, blank };

// Reads a count line byte by byte: blanks, a decimal integer from 1 to
// 2147483647, blanks. Reading stops at the first byte that does not fit,
// which the message then shows. A line of blanks alone is for the caller.
template <typename Bytes>
CountLine scan_count(Bytes& bytes, std::string_view name, std::int64_t line, bool file_start,
                     bool blank_allowed, std::int32_t& count) {
  constexpr std::int64_t too_large = std::int64_t{1} << 32;
  const auto blank = [](int c) { return c == ' ' || c == '\t'; };
  int c = bytes.get();
  while (blank(c)) {
    c = bytes.get();
  }
  if (c < 0 && blank_allowed) {
    return CountLine::blank;
  }
  std::int64_t value = 0;
  bool digits = false;
  for (; c >= '0' && c <= '9'; c = bytes.get()) {
    value = std::min(value * 10 + (c - '0'), too_large);
    digits = true;
  }
  while (digits && blank(c)) {
    c = bytes.get();
  }
  if (c >= 0 || value < 1 || value > std::numeric_limits<std::int32_t>::max()) {
    if (c >= 0 && is_control(static_cast<unsigned char>(c))) {
      fail(name, line, "NUL or control byte in a count line", bytes.shown());
    }
    const std::string_view shown = bytes.shown();
    if (file_start && shown.starts_with("\xEF\xBB\xBF")) {
      fail(name, line, "a UTF-8 byte-order mark starts the file", shown);
    }
    fail(name, line, "atom count must be an integer from 1 to 2147483647", shown);
  }
  count = static_cast<std::int32_t>(value);
  return CountLine::count;
}

// Whether the line that next_line gave is blanks alone; a longer line is
// read to its end, unheld.
bool blank_line(Got got, std::string_view line, LineSource& lines) {
  if (got == Got::line) {
    return is_blank(line);
  }
  bool blank = true;
  for (int c = lines.line_byte(); c >= 0; c = lines.line_byte()) {
    blank = blank && (c == ' ' || c == '\t');
  }
  return blank;
}

}  // namespace

std::optional<FrameHeader> read_frame_header(LineSource& lines, std::string_view name,
                                             std::int32_t natoms, std::int32_t ndim, bool first,
                                             TitleKeys keys) {
  if (ndim < 1) {
    throw Error("read_xyz needs at least 1 coordinate per atom, got " + std::to_string(ndim));
  }
  if (natoms < 0) {
    throw Error("read_xyz needs a positive atom count, got " + std::to_string(natoms));
  }
  if (first && natoms != count_from_file) {
    // The count line is not read, however long it is.
    if (!lines.skip()) {
      fail(name, 1, "file is empty");
    }
  } else {
    // A count line is never held whole: one too long for the buffer is
    // read byte by byte. Blank lines before a frame after the first are
    // passed over; with a count given, the count line is passed over too.
    const bool file_start = first && lines.consumed() == 0;
    for (;;) {
      std::string_view line;
      const Got got = lines.next_line(line);
      if (got == Got::end) {
        if (first) {
          fail(name, 1, "file is empty");
        }
        return std::nullopt;
      }
      if (natoms != count_from_file) {
        if (!blank_line(got, line, lines)) {
          break;
        }
        continue;
      }
      std::int32_t count = 0;
      CountLine kind;
      if (got == Got::line) {
        TextBytes bytes(line);
        kind = scan_count(bytes, name, lines.line_number(), file_start, !first, count);
      } else {
        StreamBytes bytes(lines);
        kind = scan_count(bytes, name, lines.line_number(), file_start, !first, count);
      }
      if (kind == CountLine::count) {
        natoms = count;
        break;
      }
    }
  }
  return FrameHeader{natoms, read_title(lines, name, ndim, keys)};
}

void FrameArrays::size(std::size_t atoms, std::int32_t ndim) {
  grow(elements, atoms);
  grow(masses, atoms);
  grow(coords, atoms * static_cast<std::size_t>(ndim));
}

Frame FrameArrays::frame(std::int32_t ndim) const {
  Frame f;
  f.ndim = ndim;
  if (handed > 0) {
    f.natoms = handed;
  } else {
    f.natoms = static_cast<std::int32_t>(masses.size());
    f.masses = masses;
    f.positions = coords;
    f.elements = elements;
    f.fields = {fields.data(), std::min(fields.size(), masses.size())};
  }
  put_title_values(f, dipole, energy);
  return f;
}

void put_title_values(Frame& frame, const std::optional<std::array<double, 3>>& dipole,
                      std::optional<double> energy) {
  if (dipole) {
    std::array<double, 3> debye = *dipole;
    for (double& d : debye) {
      d *= debye_per_e_angstrom;
    }
    frame.dipole = debye;
  }
  frame.energy = energy;
}

namespace {

// The atoms of a frame as read_frame parses them: into the arrays whole,
// or, handed over in blocks, a block at a time.
class FrameAtoms {
 public:
  FrameAtoms(FrameArrays& a, std::int32_t count, std::int32_t ndim, const FrameExtras& extras)
      : a_(a),
        count_(count),
        ndim_(ndim),
        stride_(static_cast<std::size_t>(ndim)),
        blocks_(extras.blocks != nullptr && count > sum_block_atoms && ndim == 3 && !extras.fields
                    ? extras.blocks
                    : nullptr),
        fields_(extras.fields),
        wanted_(blocks_ != nullptr ? block : static_cast<std::size_t>(count)) {}

  // Sizes the arrays for the frame, within `room` atoms at first.
  void start(std::size_t room) {
    a_.size(std::min(wanted_, room), ndim_);
    a_.handed = 0;
  }

  // Where atom i goes: the block before it handed over when it is full,
  // the arrays grown when they are.
  std::size_t slot(std::int32_t i) {
    if (blocks_ != nullptr && static_cast<std::size_t>(i) - base_ == block) {
      hand(block);
      base_ += block;
    }
    const auto k = static_cast<std::size_t>(i) - base_;
    if (k == a_.masses.size()) {
      a_.size(std::min(wanted_, std::max(2 * k, initial_atoms)), ndim_);
    }
    if (fields_) {
      a_.fields.resize(k + 1);
    }
    return k;
  }

  void finish() {
    if (blocks_ != nullptr) {
      hand(static_cast<std::size_t>(count_) - base_);
      a_.handed = count_;
    }
  }

  double* row(std::size_t k) { return a_.coords.data() + k * stride_; }
  std::string* field(std::size_t k) { return fields_ ? &a_.fields[k] : nullptr; }

 private:
  static constexpr auto block = static_cast<std::size_t>(sum_block_atoms);

  void hand(std::size_t atoms) {
    (*blocks_)(base_ / block,
               atoms_frame(a_.masses.data(), a_.coords.data(), static_cast<std::int32_t>(atoms)));
  }

  FrameArrays& a_;
  std::int32_t count_;
  std::int32_t ndim_;
  std::size_t stride_;
  const BlockWork* blocks_;
  bool fields_;
  std::size_t wanted_;
  std::size_t base_ = 0;  // handed over in blocks, the atom the arrays begin at
};

}  // namespace

bool read_frame(LineSource& lines, std::string_view name, FrameArrays& a, std::int32_t natoms,
                std::int32_t ndim, std::optional<std::uint64_t> input_size, bool first,
                const FrameExtras& extras) {
  const std::optional<FrameHeader> header =
      read_frame_header(lines, name, natoms, ndim, first, {extras.dipole, extras.energy});
  if (!header) {
    return false;
  }
  a.dipole = extras.dipole ? header->columns.dipole : std::nullopt;
  a.energy = extras.energy ? header->columns.energy : std::nullopt;
  const std::int32_t count = header->natoms;
  FrameAtoms atoms(a, count, ndim, extras);
  atoms.start(input_size ? max_atoms_in(*input_size - std::min(*input_size, lines.consumed()), ndim)
                         : initial_atoms);
  const AtomLine atom(name, ndim, header->columns);
  std::string_view line;
  for (std::int32_t i = 0; i < count; ++i) {
    const Got got = lines.next_line(line);
    if (got == Got::end) {
      fail(name, lines.line_number() + 1,
           "expected " + std::to_string(count) + " atoms, found " + std::to_string(i));
    }
    const std::size_t k = atoms.slot(i);
    if (got == Got::line) {
      atom.parse(line, lines.line_number(), a.elements[k], a.masses[k], atoms.row(k),
                 atoms.field(k));
    } else {
      atom.parse_long(lines, a.elements[k], a.masses[k], atoms.row(k), atoms.field(k));
    }
  }
  atoms.finish();
  return true;
}

std::size_t max_atoms_in(std::uint64_t bytes, std::int32_t ndim) {
  return ndim < 1 ? 0 : static_cast<std::size_t>(bytes / shortest_atom_line(ndim));
}

}  // namespace detail
}  // namespace rotor
