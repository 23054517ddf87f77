#include "app/option_table.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "app/constants_in.h"
#include "app/output_file.h"
#include "app/spectrum_mode.h"
#include "rotor/error.h"
#include "rotor/paired_hessian.h"
#include "rotor/qc_output.h"

namespace app {
namespace {

// A decimal integer, the whole text.
std::optional<std::int32_t> integer(std::string_view text) {
  std::int32_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return n;
}

void parse_dipole(std::string_view text, double* dipole,
                  std::string_view what = "dipole must be three finite numbers MA,MB,MC in debye") {
  std::string_view rest = text;
  for (int g = 0; g < 3; ++g) {
    const std::size_t comma = g < 2 ? rest.find(',') : rest.size();
    const std::optional<double> value =
        comma == std::string_view::npos ? std::nullopt : finite_number(rest.substr(0, comma));
    if (!value) {
      fail_usage(what, text);
    }
    dipole[g] = *value;
    rest = comma < rest.size() ? rest.substr(comma + 1) : std::string_view();
  }
}

// A spectrum setting, refused with the library's own reason when it has no
// meaning there.
void check_spectrum(const rotor::SpectrumOptions& spectrum, rotor::SpectrumFault setting,
                    bool parsed, std::string_view text) {
  if (!parsed || rotor::spectrum_fault(spectrum) == setting) {
    fail_usage(rotor::spectrum_fault_text(setting), text);
  }
}

void store_all_frames(std::string_view, Options& options) {
  options.all_frames = true;
}

void store_unit(std::string_view text, Options& options) {
  const std::optional<rotor::Unit> unit = rotor::parse_unit(text);
  if (!unit) {
    fail_usage("unit must be GHz, MHz or cm-1", text);
  }
  options.unit = *unit;
}

void store_threads(std::string_view text, Options& options) {
  const std::optional<std::int32_t> n = integer(text);
  if (!n || *n < 0 || *n > rotor::max_threads) {
    fail_usage("thread count must be an integer from 0 to " + std::to_string(rotor::max_threads),
               text);
  }
  options.threads = *n;
}

void store_constants_file(std::string_view text, Options& options) {
  options.constants_file = std::string(text);
}

void store_dipole(std::string_view text, Options& options) {
  rotor::SpectrumOptions& spectrum = options.spectrum;
  parse_dipole(text, spectrum.dipole);
  check_spectrum(spectrum, rotor::SpectrumFault::dipole, true, text);
  check_spectrum(spectrum, rotor::SpectrumFault::no_dipole, true, text);
  options.geometry.dipole = rotor::DipoleSource::given;
}

// Checked as a dipole along a, b, c would be; its projections are checked
// again once the axes are known.
void store_dipole_xyz(std::string_view text, Options& options) {
  rotor::SpectrumOptions along;
  parse_dipole(text, along.dipole, "dipole-xyz must be three finite numbers X,Y,Z in debye");
  check_spectrum(along, rotor::SpectrumFault::dipole, true, text);
  check_spectrum(along, rotor::SpectrumFault::no_dipole, true, text);
  std::copy(along.dipole, along.dipole + 3, options.geometry.dipole_xyz);
  options.geometry.dipole = rotor::DipoleSource::input_axes;
}

// In any case, as units are.
void store_spin_weights(std::string_view text, Options& options) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower != "auto" && lower != "none") {
    fail_usage("spin weights must be auto or none", text);
  }
  options.geometry.spin_weights = lower == "auto";
}

void store_symmetry_tolerance(std::string_view text, Options& options) {
  const std::optional<double> tol = finite_number(text);
  if (!tol || !(*tol > 0.0)) {
    fail_usage("symmetry tolerance must be a finite number of angstrom above 0", text);
  }
  options.geometry.symmetry_tolerance = *tol;
}

// "auto", alone or before typed pairs, takes the constants of the Hessian;
// the pairs are checked now and laid over them once they are known.
void store_distortion(std::string_view text, Options& options) {
  constexpr std::string_view word = "auto";
  const bool from_hessian = text == word || text.starts_with("auto,");
  const std::string_view typed =
      from_hessian ? text.substr(std::min(text.size(), word.size() + 1)) : text;
  try {
    if (!from_hessian || !typed.empty()) {
      options.spectrum.distortion = rotor::parse_distortion(typed);
    }
  } catch (const rotor::Error& e) {
    throw UsageError{e.what()};
  }
  options.distortion_auto = from_hessian;
  options.distortion_typed = from_hessian ? std::string(typed) : "";
}

void store_reduction(std::string_view text, Options& options) {
  if (text == "A" || text == "a") {
    options.reduction = rotor::Reduction::a;
  } else if (text == "S" || text == "s") {
    options.reduction = rotor::Reduction::s;
  } else {
    fail_usage("reduction must be A or S", text);
  }
}

void store_hessian(std::string_view text, Options& options) {
  if (text.empty()) {
    fail_usage("--hessian needs a file name", text);
  }
  options.hessian_file = std::string(text);
}

void store_format(std::string_view text, Options& options) {
  const std::optional<rotor::QcFormat> format = rotor::parse_qc_format(text);
  if (!format) {
    fail_usage("format must be xyz, gaussian, fchk, orca, orca-hess or xtb-hessian", text);
  }
  options.format = format;
}

void store_qc_masses(std::string_view, Options& options) {
  options.qc_masses = true;
}

void store_spcat(std::string_view text, Options& options) {
  if (text.empty()) {
    fail_usage("--spcat needs a file name", text);
  }
  options.spcat = std::string(text);
}

// The files go beside BASE, a name and not a directory: its directory must
// be there.
void check_spcat_base(std::string_view text) {
  const std::string fault = output_path_fault(std::string(text));
  if (!fault.empty()) {
    fail_usage("--spcat " + fault, text);
  }
}

void store_temperature(std::string_view text, Options& options) {
  const std::optional<double> t = finite_number(text);
  options.spectrum.temperature = t.value_or(rotor::default_temperature);
  check_spectrum(options.spectrum, rotor::SpectrumFault::temperature, t.has_value(), text);
  options.temperature_given = true;
}

// A negative number is no J, whatever number stands for auto.
void store_jmax(std::string_view text, Options& options) {
  const std::optional<std::int32_t> j =
      text == "auto" ? std::optional<std::int32_t>(rotor::jmax_auto) : integer(text);
  const bool parsed = j && (*j >= 0 || text == "auto");
  options.spectrum.jmax = parsed ? *j : rotor::default_jmax;
  check_spectrum(options.spectrum, rotor::SpectrumFault::jmax, parsed, text);
}

void store_range(std::string_view text, Options& options) {
  const std::size_t colon = text.find(':');
  const std::optional<double> lo =
      colon == std::string_view::npos ? std::nullopt : finite_number(text.substr(0, colon));
  const std::optional<double> hi =
      colon == std::string_view::npos ? std::nullopt : finite_number(text.substr(colon + 1));
  options.spectrum.low = lo.value_or(0.0);
  options.spectrum.high = hi.value_or(0.0);
  check_spectrum(options.spectrum, rotor::SpectrumFault::range, lo && hi, text);
  options.range_given = true;
}

// A size in bytes, or in KiB, MiB or GiB with K, M or G after it.
void store_memory_budget(std::string_view text, Options& options) {
  constexpr std::string_view what =
      "memory budget must be a whole number of bytes, or of KiB, MiB or GiB with K, M or G";
  std::string_view digits = text;
  int shift = 0;
  if (!digits.empty()) {
    const std::string_view units = "KMG";
    const std::size_t unit =
        units.find(static_cast<char>(std::toupper(static_cast<unsigned char>(digits.back()))));
    if (unit != std::string_view::npos) {
      shift = 10 * static_cast<int>(unit + 1);
      digits.remove_suffix(1);
    }
  }
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
      n > (std::uint64_t{1} << (62 - shift))) {
    fail_usage(what, text);
  }
  options.spectrum.memory_budget = static_cast<std::size_t>(n << shift);
}

void store_plot(std::string_view text, Options& options) {
  if (text.empty()) {
    fail_usage("--plot needs a file name", text);
  }
  options.plot = std::string(text);
}

void store_plot_scale(std::string_view text, Options& options) {
  if (text != "linear" && text != "log") {
    fail_usage("plot scale must be linear or log", text);
  }
  options.plot_log = text == "log";
}

// A number that must be finite and at least 0; `what` names the setting.
double non_negative(std::string_view text, std::string_view what) {
  const std::optional<double> value = finite_number(text);
  if (!value || !(*value >= 0.0)) {
    fail_usage(what, text);
  }
  return *value;
}

void store_same_constants(std::string_view text, Options& options) {
  const std::optional<double> rel = finite_number(text);
  if (!rel || !(*rel >= 0.0 && *rel < 1.0)) {
    fail_usage("same-constants must be a relative tolerance from 0 to below 1", text);
  }
  options.conformers.same_constants = *rel;
}

void store_same_energy(std::string_view text, Options& options) {
  options.conformers.same_energy =
      non_negative(text, "same-energy must be a finite number of kJ/mol, 0 or more");
}

void store_energy_window(std::string_view text, Options& options) {
  options.conformers.energy_window =
      non_negative(text, "energy window must be a finite number of kJ/mol, 0 or more");
}

void store_match(std::string_view text, Options& options) {
  constexpr std::string_view what = "match must be three positive numbers A,B,C in MHz";
  double measured[3];
  parse_dipole(text, measured, what);
  for (const double m : measured) {
    if (!(m > 0.0)) {
      fail_usage(what, text);
    }
  }
  options.conformers.match = std::array<double, 3>{measured[0], measured[1], measured[2]};
}

using Mode = Options::Mode;

constexpr unsigned every_mode = in_mode(Mode::constants) | in_mode(Mode::isotopologues) |
                                in_mode(Mode::report) | in_mode(Mode::spectrum) |
                                in_mode(Mode::axes) | in_mode(Mode::kraitchman) |
                                in_mode(Mode::partition);
constexpr unsigned lists = in_mode(Mode::spectrum) | in_mode(Mode::partition);
constexpr unsigned every_mode_but_isotopologues = every_mode & ~in_mode(Mode::isotopologues);

// The exclusions, in the order of the table below.
enum ExclusionId : unsigned {
  isotopologues_report,
  five_modes,
  six_modes,
  partition_frames,
  kraitchman_frames,
  spectrum_settings,
  list_settings,
  geometry_settings,
  rigid_partition,
  spcat_spectrum,
  distortion_constants_alone,
  distortion_constants_others,
  distortion_constants_frames,
  conformer_modes,
  conformer_settings,
  conformer_options,
  constants_lists,
  budget_spectrum,
};

constexpr Exclusion exclusion_table[] = {
    {in_mode(Mode::isotopologues) | in_mode(Mode::report),
     "--isotopologues and --report cannot be combined"},
    {every_mode & ~in_mode(Mode::partition),
     "--isotopologues, --report, --spectrum, --axes and --kraitchman exclude each other"},
    {every_mode,
     "--isotopologues, --report, --spectrum, --partition, --axes and --kraitchman exclude each "
     "other"},
    {in_mode(Mode::partition), "--partition works on the first frame, not with --all-frames"},
    {in_mode(Mode::kraitchman), "--kraitchman works on the parent geometry, not with --all-frames"},
    {every_mode & ~lists, "--dipole, --temperature, --jmax, --range and --plot need --spectrum"},
    // The settings --partition does not take: they shape only the list.
    {in_mode(Mode::partition), "--jmax, --range and --plot need --spectrum"},
    {every_mode & ~lists,
     "--symmetry-tolerance, --spin-weights, --dipole-xyz and --distortion need --spectrum or "
     "--partition"},
    // Q is the rigid rotor's, with or without distortion of the lines.
    {in_mode(Mode::partition),
     "--distortion needs --spectrum: the partition function is the rigid rotor's"},
    {every_mode & ~in_mode(Mode::spectrum), "--spcat needs --spectrum"},
    // Its -i is a list of the isotopologues' constants, not a mode.
    {every_mode_but_isotopologues,
     "--distortion-constants excludes --report, --spectrum, --partition, --axes and "
     "--kraitchman"},
    {in_mode(Mode::distortion_constants),
     "--distortion-constants excludes --report, --spectrum, --partition, --axes and "
     "--kraitchman"},
    {in_mode(Mode::distortion_constants),
     "--distortion-constants works on the last geometry, not with --all-frames"},
    {every_mode | in_mode(Mode::distortion_constants) | in_mode(Mode::conformers),
     "--conformers excludes --isotopologues, --report, --spectrum, --partition, --axes, "
     "--kraitchman and --distortion-constants"},
    {in_mode(Mode::conformers),
     "--dipole, --dipole-xyz, --spin-weights, --symmetry-tolerance, --distortion, --hessian, "
     "--spcat, --jmax, --range and --plot need --spectrum, not --conformers"},
    {(every_mode & ~in_mode(Mode::spectrum)) | in_mode(Mode::distortion_constants),
     "--same-constants, --same-energy, --energy-window and --match need --conformers, or "
     "--spectrum -a"},
    {(every_mode | in_mode(Mode::distortion_constants) | in_mode(Mode::conformers)) & ~lists,
     "--constants needs --spectrum or --partition"},
    {(every_mode | in_mode(Mode::distortion_constants) | in_mode(Mode::conformers)) &
         ~in_mode(Mode::spectrum),
     "--memory-budget needs --spectrum"},
};
static_assert(std::size(exclusion_table) == budget_spectrum + 1);

constexpr unsigned by(ExclusionId id) {
  return 1u << id;
}

constexpr unsigned mode_option = by(five_modes) | by(six_modes) | by(conformer_modes);
constexpr unsigned list_setting =
    by(spectrum_settings) | by(list_settings) | by(conformer_settings);
constexpr unsigned geometry_setting = by(geometry_settings) | by(conformer_settings);

// The two ways of giving the dipole.
constexpr char dipole_sources[] = "--dipole and --dipole-xyz cannot be combined";

constexpr OptionRow row_table[] = {
    {.name = "all-frames",
     .letter = 'a',
     .store = store_all_frames,
     .refused_by = by(partition_frames) | by(kraitchman_frames) | by(distortion_constants_frames),
     .help = "a line for every frame of FILE, in file order; lines are\n"
             "written as frames are read, so those before a bad frame stay"},
    {.name = "unit",
     .letter = 'u',
     .metavar = "UNIT",
     .store = store_unit,
     .help = "GHz (the default), MHz or cm-1, in any case"},
    {.name = "isotopologues",
     .letter = 'i',
     .mode = Mode::isotopologues,
     .refused_by = by(isotopologues_report) | mode_option,
     .help = "the parent line, then one for each atom and each other natural\n"
             "isotope of its element: 13C@2 is atom 2 made 13C"},
    {.name = "report",
     .letter = 'r',
     .mode = Mode::report,
     .refused_by = by(isotopologues_report) | mode_option | by(distortion_constants_others),
     .help = "rotor type, Ray's kappa, moments, constants in every unit and\n"
             "the symmetry number, for a person; -i, -r, --axes, --spectrum,\n"
             "--partition and --kraitchman exclude each other"},
    {.name = "threads",
     .letter = 'j',
     .metavar = "N",
     .store = store_threads,
     .help = "parse on N threads, 0 to {max_threads}, 0 for one per usable CPU; by\n"
             "default one per CPU for a regular file of 32 MiB or more, else 1"},
    {.name = "help", .letter = 'h', .action = Options::Action::help, .help = "print this help"},
    {.name = "version", .action = Options::Action::version, .help = "print the version"},
    {.name = "axes",
     .mode = Mode::axes,
     .refused_by = mode_option | by(distortion_constants_others),
     .help = "each atom's symbol and its coordinates a b c in the principal\n"
             "axes, in angstrom (a of the smallest moment)"},
    {.name = "kraitchman",
     .metavar = "CONSTANTS",
     .store = store_constants_file,
     .mode = Mode::kraitchman,
     .refused_by = mode_option | by(distortion_constants_others),
     .help = "substitution coordinates |a| |b| |c| from the constants\n"
             "in CONSTANTS (as -i writes them, in --unit), beside the geometry's"},
    {.name = "spectrum",
     .mode = Mode::spectrum,
     .refused_by = mode_option | by(distortion_constants_others),
     .help = "the rigid-rotor lines of the first frame, in MHz, as lines of a\n"
             "JPL/CDMS catalog (.cat), sorted by frequency; its lines and\n"
             "partition function take every CPU, or -j N threads; with -a, one\n"
             "catalog of an ensemble's conformers, weighted by population"},
    {.name = "dipole",
     .metavar = "MA,MB,MC",
     .store = store_dipole,
     .refused_by = by(spectrum_settings) | by(conformer_settings),
     .exclusive = dipole_sources,
     .help = "dipole components along a, b, c in debye; by default the\n"
             "title's dipole= (ASE's, in e*angstrom), else {default_dipole} D along each\n"
             "axis the symmetry allows"},
    {.name = "dipole-xyz",
     .metavar = "X,Y,Z",
     .store = store_dipole_xyz,
     .refused_by = geometry_setting,
     .exclusive = dipole_sources,
     .help = "the dipole in debye along the file's x, y, z, projected on\n"
             "the principal axes of --axes"},
    {.name = "spin-weights",
     .metavar = "W",
     .store = store_spin_weights,
     .refused_by = geometry_setting,
     .help = "auto (the default), the nuclear-spin weights of the levels from\n"
             "the symmetry of the geometry, or none: every level weighs 1;\n"
             "in any case"},
    {.name = "symmetry-tolerance",
     .metavar = "TOL",
     .store = store_symmetry_tolerance,
     .refused_by = geometry_setting,
     .help = "how far, in angstrom, a rotated atom may land from an\n"
             "atom of its nuclide for a symmetry (default {default_symmetry_tolerance})"},
    {.name = "constants",
     .metavar = "A,B,C",
     .store = store_constants_in,
     .refused_by = by(constants_lists),
     .help = "A,B,C in MHz (inf for a linear molecule's A), or an SPFIT/SPCAT\n"
             "BASE.par or BASE.var (its A, B, C, quartic and sextic constants\n"
             "and reduction), in place of the geometry's constants; FILE still\n"
             "gives the symmetry, the spin weights and the dipole's axes, and\n"
             "FILE - with nothing on stdin none (weights 1, TAG 0, --dipole\n"
             "needed); a .par not with --distortion"},
    {.name = "distortion",
     .metavar = "LIST",
     .store = store_distortion,
     .refused_by = geometry_setting | by(rigid_partition),
     .help = "centrifugal distortion of the levels of the lines, NAME=VALUE\n"
             "pairs (quartic in kHz, sextic in Hz): Watson's A reduction DJ DJK\n"
             "DK dJ dK HJ HJK HKJ HK hJ hJK hK, S reduction DJ DJK DK d1 d2 HJ\n"
             "HJK HKJ HK h1 h2 h3, or D H of a linear molecule; not with\n"
             "--partition, whose Q is the rigid rotor's; auto, alone or before\n"
             "pairs (auto,DK=1234.5), takes the quartic constants of FILE's or\n"
             "--hessian's Hessian, under the pairs typed"},
    {.name = "reduction",
     .metavar = "R",
     .store = store_reduction,
     .refused_by = geometry_setting | by(rigid_partition),
     .needs = "distortion",
     .help = "A (the default) or S: the reduction --distortion auto takes; a\n"
             "prolate symmetric top, which has no A, takes S"},
    {.name = "distortion-constants",
     .mode = Mode::distortion_constants,
     .refused_by = by(distortion_constants_alone) | by(conformer_modes),
     .help = "the harmonic wavenumbers of FILE's Hessian\n"
             "(or --hessian's), cm-1, and its quartic distortion constants, kHz,\n"
             "a line for each reduction as --distortion takes them; with -i,\n"
             "each isotopologue's lines too"},
    {.name = "hessian",
     .metavar = "HFILE",
     .store = store_hessian,
     .refused_by = by(conformer_settings),
     .help = "the Hessian for FILE's geometry from HFILE: an xtb hessian,\n"
             "an ORCA .hess, a Gaussian log or .fchk, of the same atoms; a\n"
             "geometry of its own must be FILE's to {paired_geometry_tolerance} angstrom after a\n"
             "rotation"},
    {.name = "spcat",
     .metavar = "BASE",
     .store = store_spcat,
     .check_files = check_spcat_base,
     .refused_by = by(spcat_spectrum) | by(conformer_settings),
     .help = "also write BASE.par, BASE.var and BASE.int, SPCAT's and SPFIT's\n"
             "input for the same list"},
    {.name = "partition",
     .mode = Mode::partition,
     .refused_by = by(six_modes) | by(distortion_constants_others) | by(conformer_modes),
     .help = "the partition function of the first frame, with the weights of\n"
             "--spectrum: T, Q and log10 Q at {catalog_temperatures_but_last}\n"
             "and {last_catalog_temperature} K, and at --temperature's K"},
    {.name = "temperature",
     .metavar = "K",
     .store = store_temperature,
     .refused_by = by(spectrum_settings),
     .help = "for the intensities and the partition function (default {default_temperature}),\n"
             "and the populations of --conformers (default {default_conformer_temperature} there)"},
    {.name = "jmax",
     .metavar = "J",
     .store = store_jmax,
     .refused_by = list_setting,
     .help = "highest J of the lines, 0 to {jmax_limit}, or auto (the default): as far\n"
             "as lines come within {auto_range} decades of the strongest, up to {jmax_limit}"},
    {.name = "range",
     .metavar = "LO:HI",
     .store = store_range,
     .refused_by = list_setting,
     .help = "keep lines with LO <= frequency <= HI, in MHz"},
    {.name = "memory-budget",
     .metavar = "SIZE",
     .store = store_memory_budget,
     .refused_by = by(budget_spectrum),
     .help = "memory for the lines of the list (default {default_memory_budget}): past it,\n"
             "sorted runs of them go to a temporary file in $TMPDIR, which\n"
             "has no name, to be merged; SIZE in bytes, or with K, M or G"},
    {.name = "plot",
     .metavar = "FILE",
     .store = store_plot,
     .refused_by = list_setting,
     .help = "also draw the lines as an SVG picture in FILE"},
    {.name = "format",
     .metavar = "NAME",
     .store = store_format,
     .help = "read FILE as NAME: xyz, gaussian (a log), fchk, orca (an\n"
             "output), orca-hess or xtb-hessian; by default told by its first\n"
             "lines"},
    {.name = "qc-masses",
     .store = store_qc_masses,
     .help = "the masses a quantum-chemistry output gives (ORCA's are\n"
             "averages), where it gives them, for those of each element's\n"
             "most abundant isotope"},
    {.name = "plot-scale",
     .metavar = "S",
     .store = store_plot_scale,
     .refused_by = list_setting,
     .needs = "plot",
     .help = "its intensities linear (the default) or log, as LGINT"},
    {.name = "conformers",
     .mode = Mode::conformers,
     .refused_by = by(conformer_modes),
     .help = "every frame, as a conformer search writes them: a row for each\n"
             "unique conformer, in energy order, with dE in kJ/mol, its\n"
             "Boltzmann population, A B C, Ray's kappa, |mu_a| |mu_b| |mu_c| and\n"
             "its duplicates; energies from the titles"},
    {.name = "same-constants",
     .metavar = "REL",
     .store = store_same_constants,
     .refused_by = by(conformer_options),
     .help = "with --conformers: frames whose A, B and C each agree within REL\n"
             "of the larger are one conformer (default {default_same_constants})"},
    {.name = "same-energy",
     .metavar = "KJ",
     .store = store_same_energy,
     .refused_by = by(conformer_options),
     .help = "with --conformers: and whose energies, when known, agree within\n"
             "KJ kJ/mol (default {default_same_energy})"},
    {.name = "energy-window",
     .metavar = "KJ",
     .store = store_energy_window,
     .refused_by = by(conformer_options),
     .help = "with --conformers: leave out conformers more than KJ kJ/mol above\n"
             "the lowest before the populations are made (default: none)"},
    {.name = "match",
     .metavar = "A,B,C",
     .store = store_match,
     .refused_by = by(conformer_options),
     .help = "with --conformers: measured constants in MHz; adds rms_pct and\n"
             "scaled_pct, and sorts by rms_pct"},
};

// A number as --help writes it.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

std::span<const OptionRow> option_rows() {
  return row_table;
}

std::span<const Exclusion> exclusions() {
  return exclusion_table;
}

std::optional<double> finite_number(std::string_view text) {
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

[[noreturn]] void fail_usage(std::string_view what, std::string_view text) {
  throw UsageError{std::string(what) + ", " + rotor::quote(text)};
}

std::string help_value(std::string_view name) {
  const std::span<const double> catalog(catalog_temperatures);
  if (name == "catalog_temperatures_but_last") {
    std::string list;
    for (const double t : catalog.first(catalog.size() - 1)) {
      list += (list.empty() ? "" : ", ") + number(t);
    }
    return list;
  }
  const struct {
    std::string_view name;
    std::string text;
  } values[] = {
      {"max_threads", std::to_string(rotor::max_threads)},
      {"paired_geometry_tolerance", number(rotor::paired_geometry_tolerance)},
      {"default_dipole", number(rotor::default_dipole)},
      {"default_symmetry_tolerance", number(rotor::default_symmetry_tolerance)},
      {"default_temperature", number(rotor::default_temperature)},
      {"default_conformer_temperature", number(rotor::default_conformer_temperature)},
      {"default_same_constants", number(rotor::default_same_constants)},
      {"default_same_energy", number(rotor::default_same_energy)},
      {"jmax_limit", std::to_string(rotor::spectrum_jmax_limit)},
      {"default_memory_budget", std::to_string(rotor::default_memory_budget >> 30) + "G"},
      {"auto_range", number(rotor::auto_range)},
      {"last_catalog_temperature", number(catalog.back())},
  };
  for (const auto& v : values) {
    if (v.name == name) {
      return v.text;
    }
  }
  throw rotor::Error("no value for --help's {" + std::string(name) + "}");
}

}  // namespace app
