// The Python module rotconst: a thin layer over the rotor library, numpy in
// and numpy out, with the very bits of the program.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "python/arguments.h"
#include "python/conformers.h"
#include "python/errors.h"
#include "python/qc_functions.h"
#include "rotor/conformers.h"
#include "rotor/distortion.h"
#include "rotor/elements.h"
#include "rotor/ensemble_spectrum.h"
#include "rotor/error.h"
#include "rotor/inertia.h"
#include "rotor/isotopologues.h"
#include "rotor/molecule.h"
#include "rotor/molecule_spectrum.h"
#include "rotor/print.h"
#include "rotor/read_frames.h"
#include "rotor/rotor_type.h"
#include "rotor/spectrum.h"
#include "rotor/spin_weights.h"
#include "rotor/substitution.h"
#include "rotor/symmetry.h"
#include "rotor/units.h"
#include "rotor/worker_pool.h"

#ifndef ROTCONST_VERSION
// Used when the build defines no version, so that the module's __version__ is a string either way.
// A definition passed in must carry its own quotes to be a string literal.
#define ROTCONST_VERSION "unknown"
#endif

namespace py = pybind11;
using namespace py::literals;

namespace rotconst_python {
namespace {

// A frame this large is worth letting other Python threads run meanwhile.
constexpr std::int32_t release_gil_atoms = 1 << 16;

// Arguments become C++ values first, while the GIL is held, so that only the library call may run
// without it. The unit is applied last, by convert_rotc, which here reads and writes the same
// three doubles.
py::array_t<double> constants(const py::object& symbols, const py::object& positions,
                              const py::object& masses, const std::string& unit) {
  const rotor::Unit u = unit_of(unit);
  const Atoms atoms = atoms_of(symbols, positions, masses);
  double rotc[3];
  {
    // The optional makes the release conditional without writing the call twice: 65536 atoms fill
    // it, 65535 leave it empty and the GIL stays held, which spares a small molecule the release
    // and retake. The inner braces end it before triple builds a Python object.
    std::optional<py::gil_scoped_release> unlocked;
    if (atoms.natoms >= release_gil_atoms) {
      unlocked.emplace();
    }
    rotor::rotational_constants(atoms.frame(), rotc);
  }
  rotor::convert_rotc(rotc, rotc, u);
  return triple(rotc);
}

py::array_t<double> read_file(const py::object& path, bool all_frames, const py::object& natoms,
                              const py::object& threads, const std::string& unit) {
  const rotor::Unit u = unit_of(unit);
  const std::string file = path_of(path);
  rotor::FrameOptions options;
  options.all_frames = all_frames;
  options.threads = threads_of(threads, rotor::threads_default);
  if (!natoms.is_none()) {
    // A number outside 1 to 2147483647 is refused before the narrowing cast below, which could
    // otherwise change it. None skips the block and leaves options.natoms as FrameOptions sets it.
    const std::optional<long long> n =
        whole_number(natoms, 1, std::numeric_limits<std::int32_t>::max());
    if (!n) {
      throw py::value_error("natoms must be None or a whole number from 1 to 2147483647");
    }
    options.natoms = static_cast<std::int32_t>(*n);
  }
  // Lets Ctrl-C stop a long read: Python cannot run a signal handler in this thread by itself
  // until the call returns. The closure takes the GIL back for each look, so it works inside the
  // unlocked block.
  options.interrupt = signal_check();
  std::vector<double> values;
  {
    py::gil_scoped_release unlocked;
    values = rotor::read_constants(file, options, u);
  }
  // The array takes the vector's memory rather than a copy of it.
  auto* owned = new std::vector<double>(std::move(values));
  // The capsule becomes the array's base object, so the vector lives as long as an array or view
  // refers to it, and the deleter then frees it. Moving the vector to the heap keeps its buffer,
  // and owned->data() stays valid after this function returns.
  const py::capsule free_when_done(owned,
                                   [](void* p) { delete static_cast<std::vector<double>*>(p); });
  // The values are one flat run of A, B, C for frame after frame: 6 values make 2 frames and an
  // array of shape (2, 3).
  const auto frames = static_cast<py::ssize_t>(owned->size() / 3);
  return py::array_t<double>({frames, py::ssize_t{3}}, owned->data(), free_when_done);
}

std::string line(const py::object& values) {
  const auto a = real_array(values, "values must be a sequence of numbers");
  // Numbers of the wrong shape, such as a scalar with 0 dimensions or a table with 2, get the same
  // message that real_array was handed. shape(0) below needs exactly one dimension.
  if (a.ndim() != 1) {
    throw py::value_error("values must be a sequence of numbers");
  }
  return rotor::format_double_array(a.data(), static_cast<std::int32_t>(a.shape(0)));
}

double mass(const std::string& symbol) {
  rotor::Nuclide nuclide;
  const rotor::SymbolFault fault = rotor::parse_symbol(symbol, nuclide);
  // The nuclide is read only once the parse reports no fault. A fault is thrown as rotor::Error,
  // so it takes the same way through the exception translator as the errors the library throws
  // itself.
  if (fault != rotor::SymbolFault::none) {
    throw rotor::Error(std::string(rotor::symbol_fault_text(fault)) + ", " + rotor::quote(symbol));
  }
  return nuclide.mass;
}

py::list isotopologues(const py::object& symbols, const py::object& positions,
                       const py::object& masses, const std::string& unit) {
  const rotor::Unit u = unit_of(unit);
  const Atoms atoms = atoms_of(symbols, positions, masses);
  const std::vector<rotor::Isotopologue> list = rotor::isotopologues(atoms.frame());
  py::list out;
  for (const rotor::Isotopologue& s : list) {
    // The library's row is const and stays in its own unit; the conversion goes into this local
    // buffer, from which triple makes the Python value.
    double rotc[3];
    rotor::convert_rotc(s.rotc, rotc, u);
    out.append(py::make_tuple(s.label, triple(rotc)));
  }
  return out;
}

std::string rotor_type(const py::object& constants) {
  const std::array<double, 3> abc = constants_of(constants);
  return rotor::rotor_type_name(rotor::classify_rotor(abc.data()));
}

// Takes no unit because a common factor cancels in the ratio: 10, 5, 4 gives (10 - 14) / 6, about
// -0.67, and 10000, 5000, 4000 gives the same.
double kappa(const py::object& constants) {
  const std::array<double, 3> abc = constants_of(constants);
  return rotor::ray_kappa(abc.data());
}

py::array_t<double> principal_axes(const py::object& symbols, const py::object& positions,
                                   const py::object& masses) {
  const Atoms atoms = atoms_of(symbols, positions, masses);
  // Allocated but not filled: the library writes three coordinates for each atom straight into the
  // array's memory, so no copy follows. The default row order keeps one atom's three numbers
  // together.
  py::array_t<double> out({static_cast<py::ssize_t>(atoms.natoms), py::ssize_t{3}});
  rotor::principal_coordinates(atoms.frame(), out.mutable_data());
  return out;
}

// One row of the array spectrum() returns; the dtype below names its fields.
struct Row {
  // The order and types of the members fix the layout that row_dtype describes. With 8-byte
  // doubles they sit at bytes 0, 8, 16, 24, 32 and 44, and a row takes 56 bytes with no padding.
  double freq;
  double lgint;
  double elo;
  std::int64_t gup;  // undivided: a number has no field to overflow
  std::int32_t upper[3];
  std::int32_t lower[3];
};

// Names, formats and offsets are parallel lists, so a field added to Row needs an entry at the
// same position in each. Offsets and size come from the compiler and follow a change of layout;
// the formats are written by hand and must match the member types, (3,)<i4 being three 4-byte
// integers.
py::dtype row_dtype() {
  const py::list names =
      py::cast(std::vector<std::string>{"freq", "lgint", "elo", "gup", "upper", "lower"});
  const py::list formats =
      py::cast(std::vector<std::string>{"<f8", "<f8", "<f8", "<i8", "(3,)<i4", "(3,)<i4"});
  const py::list offsets = py::cast(
      std::vector<std::size_t>{offsetof(Row, freq), offsetof(Row, lgint), offsetof(Row, elo),
                               offsetof(Row, gup), offsetof(Row, upper), offsetof(Row, lower)});
  return py::dtype::from_args(py::dict("names"_a = names, "formats"_a = formats,
                                       "offsets"_a = offsets, "itemsize"_a = sizeof(Row)));
}

py::array rows_of(const std::vector<rotor::SpectralLine>& lines);

// The lines of a list, collected for its array.
struct Collector : rotor::LineSink {
  std::vector<rotor::SpectralLine> lines;
  // Called while the GIL is released, so it must touch nothing of Python's; it only appends to the
  // vector, which rows_of turns into an array once the GIL is back.
  void line(const rotor::SpectralLine& line) override { lines.push_back(line); }
};
rotor::SpectrumOptions list_options(double temperature, const py::object& jmax,
                                    const py::object& range, const py::object& threads);

// A mapping of names to values, as --distortion's list.
rotor::Distortion distortion_of(const py::object& mapping) {
  rotor::Distortion d;
  if (mapping.is_none()) {
    return d;
  }
  if (!py::isinstance<py::dict>(mapping)) {
    throw py::type_error("distortion must be None or a dict of names to values");
  }
  // One string serves the whole mapping and is handed to each set_distortion call, so what one
  // call leaves in it is there for the next. Declared inside the loop it would start empty for
  // each name.
  std::string given;
  for (const auto& [name, value] : mapping.cast<py::dict>()) {
    rotor::set_distortion(d, name.cast<std::string>(), value.cast<double>(), given);
  }
  return d;
}

py::array spectrum(const py::object& constants, const std::array<double, 3>& dipole,
                   double temperature, const py::object& jmax, const py::object& range,
                   const std::string& unit, const py::object& threads,
                   const py::object& distortion) {
  const rotor::Unit u = unit_of(unit);
  const std::array<double, 3> abc = constants_of(constants);
  // The program goes from GHz to MHz; so does this, and MHz stay as given.
  double mhz[3];
  // The two branches are about bits, not only units. MHz are copied because dividing by 1000 and
  // multiplying back can change the last bit. GHz and cm-1 go by way of GHz, and the second
  // conversion works in place on the same three doubles.
  if (u == rotor::Unit::mhz) {
    std::memcpy(mhz, abc.data(), sizeof mhz);
  } else {
    rotor::convert_to_ghz(abc.data(), mhz, u);
    rotor::convert_rotc(mhz, mhz, rotor::Unit::mhz);
  }
  rotor::SpectrumOptions options = list_options(temperature, jmax, range, threads);
  for (int g = 0; g < 3; ++g) {
    options.dipole[g] = dipole[static_cast<std::size_t>(g)];
  }
  options.distortion = distortion_of(distortion);
  std::vector<rotor::SpectralLine> lines;
  rotor::SpectrumEnd end;
  {
    // The dipole, the distortion and the other options are C++ values by now. Until this block
    // ends no Python object may be touched, except through options.interrupt, which takes the GIL
    // for itself.
    py::gil_scoped_release unlocked;
    lines = rotor::rigid_rotor_spectrum(mhz, options, &end);
  }
  // Waits for the block to end because raising a warning needs the GIL. If the user's filters make
  // warnings into errors, this throws and the computed lines are dropped.
  warn(rotor::end_warnings(options, end));
  return rows_of(lines);
}

// The settings of spectrum() other than the constants and the dipole.
rotor::SpectrumOptions list_options(double temperature, const py::object& jmax,
                                    const py::object& range, const py::object& threads) {
  // Shared by the spectrum, ensemble and partition functions. The dipole and the distortion keep
  // their defaults here, and a caller that takes them fills them in afterwards. The temperature
  // and the bounds of the range are passed on as given, without a check of their values.
  rotor::SpectrumOptions options;
  options.temperature = temperature;
  if (jmax.is_none()) {
    options.jmax = rotor::jmax_auto;
  } else if (py::isinstance<py::bool_>(jmax) || !PyIndex_Check(jmax.ptr())) {
    // Python's True is an int and would pass PyIndex_Check as 1, so bool is turned away by name. A
    // float such as 10.0 has no __index__ and is refused too, while numpy integers are accepted.
    throw py::type_error("jmax must be None (auto) or a whole number");
  } else {
    const std::optional<long long> j = whole_number(jmax, 0, rotor::spectrum_jmax_limit);
    // When whole_number finds no value from 0 to the limit, as for -1 or a huge integer, limit + 1
    // is stored. The option thus stays out of range instead of being clipped to a valid jmax, and
    // the cast is only applied to a number that fits.
    options.jmax = j ? static_cast<std::int32_t>(*j) : rotor::spectrum_jmax_limit + 1;
  }
  if (!range.is_none()) {
    std::pair<double, double> bounds;
    // A wrong length or an item that is not a number surfaces as cast_error, which is replaced by
    // a ValueError that tells the expected form. Whether low lies below high is not looked at
    // here. With None, both bounds keep the defaults of SpectrumOptions.
    try {
      bounds = range.cast<std::pair<double, double>>();
    } catch (const py::cast_error&) {
      throw py::value_error("range must be None or (low, high) in MHz");
    }
    options.low = bounds.first;
    options.high = bounds.second;
  }
  // None falls back to threads_all here, but to threads_default in read_file.
  options.threads = threads_of(threads, rotor::threads_all);
  options.interrupt = signal_check();
  return options;
}

// The geometry's settings: the spin weights and, unless given, the dipole.
rotor::GeometrySettings geometry_of(const py::object& dipole, const py::object& dipole_xyz,
                                    bool spin_weights, double tolerance) {
  rotor::GeometrySettings settings;
  settings.symmetry_tolerance = tolerance;
  settings.spin_weights = spin_weights;
  // The two describe the dipole in different axes, and settings.dipole can name only one source,
  // so giving both is refused rather than letting one silently win.
  if (!dipole.is_none() && !dipole_xyz.is_none()) {
    throw py::value_error("dipole and dipole_xyz cannot be combined");
  }
  if (!dipole_xyz.is_none()) {
    const auto xyz = dipole_xyz.cast<std::array<double, 3>>();
    // A throwaway SpectrumOptions takes the components through the library's own check, which
    // holds dipole_xyz to the rules of an ordinary dipole. The check comes before the copy, so
    // refused components never reach the settings.
    rotor::SpectrumOptions along;
    std::copy(xyz.begin(), xyz.end(), along.dipole);
    rotor::check_spectrum_options(along);
    std::copy(xyz.begin(), xyz.end(), settings.dipole_xyz);
    settings.dipole = rotor::DipoleSource::input_axes;
  } else if (!dipole.is_none()) {
    // Only the source is recorded here. The components travel in SpectrumOptions::dipole, which
    // the caller must fill itself, as molecule_spectrum and ensemble_spectrum do; without that,
    // the default components would be used as if they had been given. With neither argument,
    // settings.dipole keeps its default.
    settings.dipole = rotor::DipoleSource::given;
  }
  return settings;
}

// Constants in MHz in place of the geometry's, as --constants, or None.
void given_constants(const py::object& constants, rotor::GeometrySettings& settings) {
  if (!constants.is_none()) {
    // Stored as they come, since there is no unit argument to convert by. None leaves the settings
    // untouched.
    settings.constants = constants_of(constants);
  }
}

py::array molecule_spectrum(const py::object& symbols, const py::object& positions,
                            const py::object& masses, const py::object& dipole,
                            const py::object& dipole_xyz, bool spin_weights, double tolerance,
                            double temperature, const py::object& jmax, const py::object& range,
                            const py::object& threads, const py::object& distortion,
                            const py::object& constants) {
  const Atoms atoms = atoms_of(symbols, positions, masses);
  rotor::SpectrumOptions options = list_options(temperature, jmax, range, threads);
  options.distortion = distortion_of(distortion);
  rotor::GeometrySettings settings = geometry_of(dipole, dipole_xyz, spin_weights, tolerance);
  given_constants(constants, settings);
  // Completes what geometry_of began: it has marked the dipole as given, and the components are
  // put where the library looks for them. A dipole_xyz needs no such step, as geometry_of stores
  // it in the settings.
  if (!dipole.is_none()) {
    const auto d = dipole.cast<std::array<double, 3>>();
    std::copy(d.begin(), d.end(), options.dipole);
  }
  // The numbers, not a catalog: GUP undivided, and an empty list empty.
  rotor::ListSettings list;
  list.catalog = false;
  Collector lines;
  rotor::MoleculeSpectrum made;
  {
    py::gil_scoped_release unlocked;
    made = rotor::molecule_spectrum(atoms.frame(), settings, options, list, lines);
  }
  warn(made.warnings);
  return rows_of(lines.lines);
}

// An ensemble's one list, as --spectrum -a makes it: its lines, each
// weighted by its conformer's population, and the conformers by rank.
py::dict ensemble_spectrum(const py::object& path, double temperature, const py::object& jmax,
                           const py::object& range, const py::object& threads,
                           double same_constants, double same_energy,
                           const py::object& energy_window, const py::object& dipole,
                           bool spin_weights, double tolerance) {
  const std::string file = path_of(path);
  rotor::SpectrumOptions options = list_options(temperature, jmax, range, threads);
  const rotor::GeometrySettings settings = geometry_of(dipole, py::none(), spin_weights, tolerance);
  if (!dipole.is_none()) {
    const auto d = dipole.cast<std::array<double, 3>>();
    std::copy(d.begin(), d.end(), options.dipole);
  }
  // Takes the same temperature as list_options above, so the populations and the line intensities
  // cannot be computed at two different ones. The None at the end means no measured constants to
  // match.
  const rotor::ConformerSettings conformers =
      settings_of(temperature, same_constants, same_energy, energy_window, py::none());
  rotor::FrameOptions frames;
  // The caller's threads argument goes to the spectrum options; the reading of frames keeps the
  // default. Each of the two option sets also has its own signal_check, with its own clock.
  frames.threads = rotor::threads_default;
  frames.interrupt = signal_check();
  rotor::ListSettings list;
  list.catalog = false;
  std::vector<std::string> warnings;
  rotor::EnsembleSpectrum e;
  {
    py::gil_scoped_release unlocked;
    e = rotor::ensemble_spectrum(
        file, frames, conformers, settings, options, list,
        [&warnings](std::int32_t rank, const rotor::MoleculeSpectrum& m) {
          // Runs while the GIL is released, so the warnings are only gathered as C++ strings, each
          // marked with its conformer, as in "conformer 2: ". They are raised after the block,
          // where Python may be called again.
          for (const std::string& w : m.warnings) {
            warnings.push_back("conformer " + std::to_string(rank) + ": " + w);
          }
        });
  }
  warn(warnings);
  std::vector<rotor::SpectralLine> lines;
  // Runs parallel to lines: element i is the rank of the conformer that line i belongs to. Keeping
  // the ranks apart lets the lines have the same dtype as those of spectrum().
  py::array_t<std::int32_t> rank(static_cast<py::ssize_t>(e.lines.size()));
  for (std::size_t i = 0; i < e.lines.size(); ++i) {
    lines.push_back(e.lines[i].line);
    rank.mutable_at(static_cast<py::ssize_t>(i)) = e.lines[i].rank;
  }
  const auto n = static_cast<py::ssize_t>(e.conformers.size());
  py::array_t<std::int64_t> frame(n);
  py::array_t<double> population(n), delta(n);
  // Element k belongs to the conformer of rank k + 1, so a rank r found in the conformer array is
  // looked up at r - 1. Populations are fractions of 1 in the library and per cent here: 0.25
  // becomes 25.
  for (py::ssize_t k = 0; k < n; ++k) {
    const rotor::EnsembleConformer& c = e.conformers[static_cast<std::size_t>(k)];
    frame.mutable_at(k) = c.frame;
    population.mutable_at(k) = 100.0 * c.population;
    delta.mutable_at(k) = c.delta_energy;
  }
  // The arrays have two lengths: lines and conformer hold one entry for each line, while frame,
  // pop_pct and dE_kJmol hold one for each conformer.
  py::dict out;
  out["lines"] = rows_of(lines);
  out["conformer"] = rank;
  out["frame"] = frame;
  out["pop_pct"] = population;
  out["dE_kJmol"] = delta;
  return out;
}

double molecule_partition(const py::object& symbols, const py::object& positions,
                          double temperature, const py::object& masses, bool spin_weights,
                          double tolerance, const py::object& threads,
                          const py::object& constants) {
  const Atoms atoms = atoms_of(symbols, positions, masses);
  // The caller has no say in jmax or range here: the two None select jmax_auto and leave the
  // default bounds, so the sum over levels is not cut short by a setting meant for a list of
  // lines.
  const rotor::SpectrumOptions options = list_options(temperature, py::none(), py::none(), threads);
  rotor::GeometrySettings settings = geometry_of(py::none(), py::none(), spin_weights, tolerance);
  given_constants(constants, settings);
  // Declared last so that it is destroyed first: the GIL is back before atoms, the options and the
  // settings are torn down. The result is a plain double, which pybind11 converts after that.
  py::gil_scoped_release unlocked;
  // The library takes several temperatures at once; a list of one gives a list of one value, which
  // front() picks.
  return rotor::molecule_partition(atoms.frame(), settings, options, {temperature}).front();
}

int symmetry_number(const py::object& symbols, const py::object& positions,
                    const py::object& masses, double tolerance) {
  const Atoms atoms = atoms_of(symbols, positions, masses);
  // Works on the coordinates as given, in a single search, whereas spin_weights searches again
  // after making the geometry symmetric.
  return rotor::find_symmetry(atoms.frame(), tolerance).symmetry_number();
}

std::vector<double> spin_weights(const py::object& symbols, const py::object& positions,
                                 const std::vector<std::array<std::int32_t, 3>>& levels,
                                 const py::object& masses, double tolerance) {
  const Atoms atoms = atoms_of(symbols, positions, masses);
  // The weights of the symmetric geometry, as the spectrum takes them.
  const rotor::MoleculeSymmetry found = rotor::find_symmetry(atoms.frame(), tolerance);
  const std::vector<double> exact =
      rotor::symmetrized_coordinates(found, atoms.coords(), atoms.natoms);
  // Copying the frame keeps all else it holds, and only the positions are exchanged, so both
  // searches see the same atoms in the same order.
  rotor::Frame symmetric = atoms.frame();
  symmetric.positions = exact;
  const rotor::MoleculeSymmetry s = rotor::find_symmetry(symmetric, tolerance);
  const rotor::LevelWeights w(s, atoms.masses.data(), atoms.natoms);
  std::vector<double> out;
  for (const auto& l : levels) {
    // For J = 1 the levels (1, 0, 1), (1, 1, 1) and (1, 1, 0) pass, with sums of 1, 2 and 1. (1,
    // 0, 0) is refused because its sum is 0, and (1, 2, 0) because Ka exceeds J. One bad level
    // refuses the whole call, even after weights have been found for earlier ones.
    if (l[0] < 0 || l[1] < 0 || l[2] < 0 || l[1] > l[0] || l[2] > l[0] ||
        (l[1] + l[2] != l[0] && l[1] + l[2] != l[0] + 1)) {
      throw py::value_error("a level must be (J, Ka, Kc) with Ka + Kc = J or J + 1");
    }
    out.push_back(w.of(l[0], l[1], l[2]));
  }
  return out;
}

// Each warning as a RuntimeWarning, as the program says them on stderr.
py::array rows_of(const std::vector<rotor::SpectralLine>& lines) {
  // No lines give an array of shape (0,) with the same named fields, so a caller can index by name
  // without treating an empty list apart.
  py::array out(row_dtype(), std::vector<py::ssize_t>{static_cast<py::ssize_t>(lines.size())});
  // The cast holds only as long as row_dtype describes Row byte for byte. A new array of one
  // dimension is contiguous, so rows[i] is its element i.
  auto* rows = static_cast<Row*>(out.mutable_data());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const rotor::SpectralLine& l = lines[i];
    // The values are matched to the members by order alone, so a change of order in Row must be
    // made here too.
    rows[i] = Row{l.frequency,
                  l.lgint,
                  l.elo,
                  l.gup,
                  {l.upper.j, l.upper.ka, l.upper.kc},
                  {l.lower.j, l.lower.ka, l.lower.kc}};
  }
  return out;
}

py::list kraitchman(const py::object& table, const py::object& symbols, const py::object& positions,
                    const py::object& masses, const std::string& unit) {
  const rotor::Unit u = unit_of(unit);
  const Atoms atoms = atoms_of(symbols, positions, masses);
  const char* const shape = "constants_table must be a sequence of (label, (A, B, C)) pairs";
  // A str is a sequence to Python and is excluded by name, or the loop would walk its characters.
  // A generator is not a sequence and is refused as well.
  if (py::isinstance<py::str>(table) || !py::isinstance<py::sequence>(table)) {
    throw py::value_error(shape);
  }
  std::vector<rotor::ConstantsRow> rows;
  for (const py::handle item : table) {
    rotor::ConstantsRow row;
    std::pair<std::string, std::array<double, 3>> pair;
    // A row such as a label with only two constants fails this cast and refuses the whole table,
    // with the same message as a table of the wrong kind. Nothing is computed until each row has
    // been read.
    try {
      pair = item.cast<std::pair<std::string, std::array<double, 3>>>();
    } catch (const py::cast_error&) {
      throw py::value_error(shape);
    }
    row.label = pair.first;
    std::memcpy(row.constants, pair.second.data(), sizeof row.constants);
    rows.push_back(std::move(row));
  }
  // The rows are handed over in the caller's unit, with u saying which. The next step works from
  // the table this returns, not from rows, so the order of the two calls is fixed.
  const rotor::SubstitutionTable checked = rotor::substitution_table(rows, u, atoms.frame());
  const std::vector<rotor::SubstitutionCoordinates> found =
      rotor::substitution_structure(checked, atoms.frame());
  py::list out;
  for (const rotor::SubstitutionCoordinates& c : found) {
    out.append(py::make_tuple(c.label, triple(c.squares), triple(c.geometry)));
  }
  return out;
}

// The functions of a molecule's constants and structure.
void define_geometry_functions(py::module_& m) {
  // pybind11 pairs these names with the C++ parameters by position. Many of those are plain
  // py::object, so two names in the wrong order would still compile and would hand, say, the
  // masses over as positions. What follows kw_only must be named by the Python caller.
  m.def("constants", &constants, "symbols"_a, "positions"_a, py::kw_only(), "masses"_a = py::none(),
        "unit"_a = "GHz",
        "Rotational constants A >= B >= C of one molecule, shape (3,), inf for a zero "
        "moment.\n\nsymbols: symbol fields as the reader takes them (C, Cl, 13C, D, C1), or "
        "None with masses.\npositions: (n, 3) in angstrom. masses: n masses in u, replacing "
        "those of the symbols. unit: GHz, MHz or cm-1.");
  m.def("read", &read_file, "path"_a, py::kw_only(), "all_frames"_a = false,
        "natoms"_a = py::none(), "threads"_a = py::none(), "unit"_a = "GHz",
        "The constants of the first frame, or of every frame, of an XYZ file, shape "
        "(nframes, 3), read as the program reads it (all_frames is -a, natoms NATOMS, threads "
        "-j; None is the program's default). Other Python threads run meanwhile.");
  // The defaults come from the library's own constants, so module and library cannot drift apart.
  // They are turned into Python objects here, once, when the module is imported.
  m.def("conformers", &conformers, "path"_a, py::kw_only(), "unit"_a = "GHz",
        "temperature"_a = rotor::default_conformer_temperature,
        "same_constants"_a = rotor::default_same_constants,
        "same_energy"_a = rotor::default_same_energy, "energy_window"_a = py::none(),
        "match"_a = py::none(),
        "The table of --conformers for the frames of an XYZ file, as a dict of numpy arrays "
        "keyed by its columns: frame (from 1), dE_kJmol, pop_pct (per cent), A, B, C (in unit), "
        "kappa, mu_a, mu_b, mu_c (debye), dups, and with match (measured A, B, C in MHz) "
        "rms_pct and scaled_pct. A value not known is NaN. Energies are read from the titles "
        "(CREST and xtb in hartree, extended XYZ energy= in eV); temperature in K, "
        "same_energy and energy_window in kJ/mol.");
  m.def("line", &line, "values"_a,
        "The values as the program prints them on a line, without its newline: each as %12f, "
        "one set apart by a blank when it fills its twelve columns.");
  m.def("mass", &mass, "symbol"_a, "The mass in u the reader gives a symbol field.");
  m.def("isotopologues", &isotopologues, "symbols"_a, "positions"_a, py::kw_only(),
        "masses"_a = py::none(), "unit"_a = "GHz",
        "The parent and each singly substituted isotopologue, as (label, constants) pairs in the "
        "order of --isotopologues.");
  m.def("rotor_type", &rotor_type, "constants"_a,
        "The rotor type of constants A >= B >= C: linear, spherical top, prolate symmetric top, "
        "oblate symmetric top or asymmetric top.");
  m.def("kappa", &kappa, "constants"_a,
        "Ray's asymmetry parameter (2B - A - C) / (A - C), NaN for a linear or spherical rotor.");
  m.def("principal_axes", &principal_axes, "symbols"_a, "positions"_a, py::kw_only(),
        "masses"_a = py::none(),
        "Each atom's coordinates in the principal axes a, b, c about the centre of mass, shape "
        "(n, 3), as --axes writes them.");
  m.def("kraitchman", &kraitchman, "constants_table"_a, "symbols"_a, "positions"_a, py::kw_only(),
        "masses"_a = py::none(), "unit"_a = "GHz",
        "Substitution coordinates, as --kraitchman gives them: constants_table is (label, (A, B, "
        "C)) pairs in unit, as isotopologues() returns them, the parent's and those of singly "
        "substituted species labelled ISOTOPE@ATOM; symbols and positions are the parent "
        "geometry. For each substituted species, in table order: (label, squares, geometry), "
        "squares being |a|^2 |b|^2 |c|^2 from Kraitchman's equations (negative for an imaginary "
        "coordinate) and geometry the atom's a b c in the geometry's principal axes.");
}

// The functions of the spectrum and its spin statistics.
void define_spectrum_functions(py::module_& m) {
  // The dipole defaults to three numbers here but to None in molecule_spectrum, where None has a
  // meaning of its own: the symmetry of the geometry then decides which components there are.
  m.def("spectrum", &spectrum, "constants"_a, py::kw_only(),
        "dipole"_a = std::array<double, 3>{rotor::default_dipole, rotor::default_dipole,
                                           rotor::default_dipole},
        "temperature"_a = rotor::default_temperature, "jmax"_a = py::none(), "range"_a = py::none(),
        "unit"_a = "GHz", "threads"_a = py::none(), "distortion"_a = py::none(),
        "The rigid-rotor lines of --spectrum, sorted by frequency, as a structured array: freq "
        "(MHz), lgint (log10 nm^2 MHz), elo (cm-1), gup, upper and lower (J, Ka, Kc). "
        "constants in unit; dipole in debye along a, b, c; jmax None for auto, as --jmax auto; "
        "range (low, high) in MHz; distortion a dict of --distortion's names to values (kHz, "
        "Hz); every level weighs 1.");
  m.def("molecule_spectrum", &molecule_spectrum, "symbols"_a, "positions"_a, py::kw_only(),
        "masses"_a = py::none(), "dipole"_a = py::none(), "dipole_xyz"_a = py::none(),
        "spin_weights"_a = true, "tolerance"_a = rotor::default_symmetry_tolerance,
        "temperature"_a = rotor::default_temperature, "jmax"_a = py::none(), "range"_a = py::none(),
        "threads"_a = py::none(), "distortion"_a = py::none(), "constants"_a = py::none(),
        "The lines of --spectrum on a geometry, as spectrum() gives them: with the nuclear-spin "
        "weights its symmetry gives the levels (spin_weights=False: every level 1), and the "
        "dipole given along a, b, c, or dipole_xyz in debye along the geometry's axes, or by "
        "default 1 D along each principal axis the symmetry allows; constants (A, B, C) in MHz, "
        "inf for a linear molecule's A, in place of the geometry's, as --constants.");
  m.def("ensemble_spectrum", &ensemble_spectrum, "path"_a, py::kw_only(),
        "temperature"_a = rotor::default_temperature, "jmax"_a = py::none(), "range"_a = py::none(),
        "threads"_a = py::none(), "same_constants"_a = rotor::default_same_constants,
        "same_energy"_a = rotor::default_same_energy, "energy_window"_a = py::none(),
        "dipole"_a = py::none(), "spin_weights"_a = true, "tolerance"_a = 0.01,
        "The one list of --spectrum -a for the conformers of an ensemble: a dict of lines "
        "(the array molecule_spectrum gives, LGINT plus log10 of each line's conformer's "
        "population), conformer (the rank of each line's conformer, from 1 the lowest in "
        "energy), and by rank frame (from 1), pop_pct and dE_kJmol. One temperature, in K, for "
        "the populations and the intensities; energies from the titles, as conformers reads "
        "them.");
  // The temperature stands before kw_only and may be given as the third positional argument. That
  // is why it comes before masses in molecule_partition as well.
  m.def("partition_function", &molecule_partition, "symbols"_a, "positions"_a,
        "temperature"_a = rotor::default_temperature, py::kw_only(), "masses"_a = py::none(),
        "spin_weights"_a = true, "tolerance"_a = rotor::default_symmetry_tolerance,
        "threads"_a = py::none(), "constants"_a = py::none(),
        "The rotational partition function of a geometry at temperature K, as --partition "
        "gives it: sum g (2J + 1) exp(-E / kT) over every level, with the spin weights g; "
        "constants (A, B, C) in MHz in place of the geometry's, as --constants.");
  m.def("symmetry_number", &symmetry_number, "symbols"_a, "positions"_a, py::kw_only(),
        "masses"_a = py::none(), "tolerance"_a = rotor::default_symmetry_tolerance,
        "The rotational symmetry number, as -r gives it: the order of the group of proper "
        "rotations that map every atom within tolerance angstrom of an atom of its nuclide.");
  // pybind11 converts the levels to triples of 32-bit integers before the function runs, so a
  // level of two numbers is a TypeError, while three numbers that form no level reach the
  // function's own check and give a ValueError.
  m.def("spin_weights", &spin_weights, "symbols"_a, "positions"_a, "levels"_a, py::kw_only(),
        "masses"_a = py::none(), "tolerance"_a = rotor::default_symmetry_tolerance,
        "The nuclear-spin statistical weight of each level (J, Ka, Kc) of the geometry, as "
        "--spectrum takes them: 0 for a level the Pauli principle forbids; (J, 0, J) for J of a "
        "linear molecule.");
}

}  // namespace
}  // namespace rotconst_python

PYBIND11_MODULE(rotconst, m) {
  using namespace rotconst_python;
  m.doc() =
      "Rigid-rotor rotational constants, isotopologues and spectra, with the bits of the "
      "rotconst program.";
  m.attr("__version__") = ROTCONST_VERSION;
  // From here on a rotor::Error that leaves a bound function reaches Python as OSError or
  // ValueError. Without this step pybind11 would apply only its general rules for C++ exceptions,
  // and the errno would be lost.
  register_errors();
  define_geometry_functions(m);
  define_spectrum_functions(m);
  define_qc_functions(m);
}
