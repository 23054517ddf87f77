// rotor: rigid-rotor rotational constants from an XYZ geometry.
//
// Plain routines over caller-owned arrays. Geometry arrays are indexed by atom:
// `coords` holds natoms rows of ndim doubles (row-major, coordinate j of atom k
// at coords[k * ndim + j], in angstrom), `masses` one double per atom in u, and
// `symbols` one character per atom. The calculations use the first three
// coordinates of each atom, so they need ndim >= 3.
//
// Bad input is reported by throwing rotor::Error, whose message is one line
// ready to be printed after the program name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rotor {

// The one error type of the library.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// h / (8 pi^2) in GHz u angstrom^2: B = conversion / I turns a moment of
// inertia in u angstrom^2 into a rotational constant in GHz. This is the value
// the program has always used; it is about 2.3e-5 relative above the one from
// the CODATA 2018 constants (505.379009).
inline constexpr double rotc_conversion = 505.39085495994243;

// Largest magnitude accepted for a coordinate, in angstrom. Far beyond any
// real geometry, and small enough that no sum of squares over 2^31 atoms can
// overflow a double.
inline constexpr double max_coordinate = 1e100;

// Mass in u of the isotope named by `symbol` (H, D, C, N, O, F, S, upper case
// only), or -1.0 when the table has no entry for it. The original table; the
// reader takes whole symbols with parse_symbol.
double atom_mass(char symbol);

// A ground-state nuclide: atomic number, mass number and mass in u.
struct Nuclide {
  std::int32_t z = 0;
  std::int32_t a = 0;
  double mass = -1.0;
};

// Why a symbol field names no nuclide.
enum class SymbolFault {
  none,
  unknown_element,
  unknown_nuclide,
  no_element,
  mass_number_on_isotope,
  atomic_number  // digits alone, as some programs write the element
};

// Reads the nuclide a symbol field names: an optional mass number, then an
// element symbol as the periodic table writes it (H to Og) or D or T, then
// anything but a letter (a label, as in C1 or 13C2). An element alone is its
// most abundant natural isotope, or its longest-lived one if none is natural.
// Masses are NUBASE2020's, except that 1H, 2H, 12C, 14N, 16O, 19F and 32S
// keep exactly the values of atom_mass. Fills `nuclide` only on success.
SymbolFault parse_symbol(std::string_view field, Nuclide& nuclide);

// What is wrong with a symbol, for a message; "" for SymbolFault::none.
const char* symbol_fault_text(SymbolFault fault);

// The mass parse_symbol gives the field, or -1.0 when it names no nuclide.
double symbol_mass(std::string_view field);

// The symbol of element z ("C", "Cl"), or "" outside 1 to 118.
const char* element_symbol(std::int32_t z);

// Mass in u of the ground state of (z, a), or -1.0 if NUBASE2020 has none.
double nuclide_mass(std::int32_t z, std::int32_t a);

// Natural abundance of (z, a) in percent, or 0.0 for a nuclide not found in
// nature.
double natural_abundance(std::int32_t z, std::int32_t a);

// Text for a message, with control and non-ASCII bytes escaped (\t, \xNN)
// and nothing cut: for file names.
std::string escape(std::string_view text);

// Text quoted for a message: in single quotes, with control and non-ASCII
// bytes escaped (\t, \xNN), and cut short past 60 characters.
std::string quote(std::string_view text);

// Parses an atom count: the whole text must be a decimal integer from 1 to
// 2147483647, optionally surrounded by blanks.
std::optional<std::int32_t> parse_atom_count(std::string_view text);

// Pass as natoms to read_xyz / parse_xyz to take the count from line 1.
inline constexpr std::int32_t count_from_file = 0;

// Reads an XYZ file: two header lines, then one line per atom holding a symbol
// field and ndim coordinates, separated by spaces. Only natoms atom lines are
// read (with count_from_file, the count on line 1). On return the three arrays
// hold exactly natoms entries; on any fault in the file, Error is thrown.
void read_xyz(const std::string& filename, std::vector<char>& symbols, std::vector<double>& masses,
              std::vector<double>& coords, std::int32_t natoms, std::int32_t ndim);

// The same reader over text in memory; `name` stands for the file in messages.
void parse_xyz(std::string_view text, std::string_view name, std::vector<char>& symbols,
               std::vector<double>& masses, std::vector<double>& coords, std::int32_t natoms,
               std::int32_t ndim);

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
  // count line says) into the arrays; false at the end of the input.
  bool next(std::vector<char>& symbols, std::vector<double>& masses, std::vector<double>& coords,
            std::int32_t natoms, std::int32_t ndim);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// One frame, as read_frames hands it to the work: natoms atoms in arrays
// laid out as read_xyz fills them (coords has ndim per atom). `index` counts
// the frames from 0 in file order.
struct FrameView {
  std::int32_t natoms;
  const char* symbols;
  const double* masses;
  const double* coords;
  std::int64_t index;
};

// The work done on each frame: it writes its text to `out`.
using FrameWork = std::function<void(const FrameView& frame, std::FILE* out)>;

// Thread count that picks one thread for anything but a regular file of
// 32 MiB or more, and one per usable CPU for those.
inline constexpr std::int32_t threads_default = -1;

struct FrameOptions {
  std::int32_t natoms = count_from_file;  // atoms of every frame, or from its count line
  std::int32_t ndim = 3;
  bool all_frames = false;  // every frame, or the first only
  // 1 or more threads, 0 for one per CPU the process may use (its affinity
  // mask), or threads_default. Input other than a regular file is read by
  // one thread.
  std::int32_t threads = 1;
  // With several threads, the bytes each one reads at a time (smaller for
  // tests of the handover between them).
  std::size_t chunk_bytes = std::size_t{2} << 20;
};

// Reads the first frame, or every frame, of the input and calls `work` on
// each, as FrameReader reads them. Their text reaches `sink` in file order,
// frame by frame with one thread and a window of frames at a time with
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

// Mass-weighted centre of the atoms, written to com[0..2].
void calc_com(const double* coords, const double* masses, double* com, std::int32_t natoms,
              std::int32_t ndim);

// Euclidean distance between two points of `count` coordinates.
double distance(const double* a, const double* b, std::int32_t count);

// Element (i, j), i and j in 0..2, of the inertia tensor about `com`.
double calc_moi(std::int32_t i, std::int32_t j, const double* masses, const double* coords,
                const double* com, std::int32_t natoms, std::int32_t ndim);

// The whole inertia tensor about `com`, element (i, j) at tensor[i * ndim + j].
// Every element is bit-identical to calc_moi(i, j, ...).
void calc_tensor(const double* masses, const double* coords, const double* com, double* tensor,
                 std::int32_t natoms, std::int32_t ndim);

// Packs the upper triangle of a 3 x 3 tensor (row stride 3) column by column,
// as LAPACK's packed storage with UPLO = 'U' has it.
void get_upper_t(const double* tensor, double* packed);

// Eigenvalues of a symmetric 3 x 3 tensor (row stride 3), ascending.
void calc_pmoi(const double* tensor, double* pmoi);

// Rotational constants in GHz, largest first. A principal moment that is zero
// within the rounding of the computation gives inf. Needs ndim == 3.
void calc_rotc(const double* masses, const double* coords, const double* com, double* rotc,
               std::int32_t natoms, std::int32_t ndim);

// The units a rotational constant can be written in.
enum class Unit { ghz, mhz, wavenumber };

// "GHz", "MHz" or "cm-1", in any case; nullopt for anything else.
std::optional<Unit> parse_unit(std::string_view name);

// "GHz", "MHz" or "cm-1".
const char* unit_name(Unit unit);

// Three constants in GHz, written to out[0..2] in `unit`: MHz = GHz x 1000,
// cm-1 = GHz / 29.9792458. inf stays inf; GHz are copied unchanged.
void convert_rotc(const double* ghz, double* out, Unit unit);

// The natural isotopes of element z (those with an abundance in NUBASE2020),
// by ascending mass number; none outside 1 to 118.
std::vector<Nuclide> natural_isotopes(std::int32_t z);

// The ground-state nuclide whose mass is exactly `mass`, as parse_symbol
// gives it; every nuclide of the table has a mass of its own.
std::optional<Nuclide> nuclide_of_mass(double mass);

// Two rotational constants count as equal when they differ by at most this
// fraction of the larger: far above the rounding of a geometry given to six
// decimals, far below any real asymmetry.
inline constexpr double equal_constants_tolerance = 1e-6;

enum class RotorType {
  linear,  // A is inf: a linear molecule, or a single atom
  spherical_top,
  prolate_symmetric_top,  // B = C
  oblate_symmetric_top,   // A = B
  asymmetric_top,
};

// The rotor type of the constants A >= B >= C, as calc_rotc gives them.
RotorType classify_rotor(const double* rotc);

// "linear", "spherical top", "prolate symmetric top", ...
const char* rotor_type_name(RotorType type);

// Ray's asymmetry parameter (2B - A - C) / (A - C): exactly -1 for a prolate
// and +1 for an oblate symmetric top, NaN for a linear or spherical rotor.
double ray_kappa(const double* rotc);

// Writes each value as "%12f". A value after the first that fills all twelve
// columns is preceded by one blank, so the fields never run together.
void print_double_array(const double* values, std::int32_t count, std::FILE* out = stdout);

// Writes `label` left-aligned in `width` columns, then the values as
// print_double_array does, the first one also set apart by a blank when it
// fills its twelve columns.
void print_labelled_array(std::string_view label, std::int32_t width, const double* values,
                          std::int32_t count, std::FILE* out = stdout);

// Writes each row as values in "%f " format followed by a newline.
void print_double_matrix(const double* values, std::int32_t nrows, std::int32_t ncols);

// Writes the characters as they are, with no terminator or newline.
void print_char_array(const char* data, std::int32_t count);

}  // namespace rotor
