#include "app/options.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/output_file.h"
#include "rotor/error.h"

namespace app {
namespace {

enum : int {
  option_version = 256,
  option_spectrum,
  option_dipole,
  option_temperature,
  option_jmax,
  option_range,
  option_plot,
  option_axes,
  option_kraitchman,
  option_plot_scale,
  option_partition,
  option_symmetry_tolerance,
  option_spin_weights,
  option_dipole_xyz,
  option_distortion,
  option_spcat
};

// An option as the command line gave it: its code, the element of argv
// that held it, and its argument, if it takes one.
struct Given {
  int code;
  std::string_view seen;
  std::string_view argument;
};

// The first stage: the options getopt_long finds, up to FILE.
struct CommandLine {
  std::vector<Given> given;
  Options::Action action = Options::Action::run;
  int operands = 0;  // index of FILE in argv
};

[[noreturn]] void fail_usage(std::string_view what, std::string_view text) {
  throw UsageError{std::string(what) + ", " + rotor::quote(text)};
}

CommandLine read_command_line(int argc, char** argv) {
  static const option long_options[] = {
      {"all-frames", no_argument, nullptr, 'a'},
      {"unit", required_argument, nullptr, 'u'},
      {"isotopologues", no_argument, nullptr, 'i'},
      {"report", no_argument, nullptr, 'r'},
      {"threads", required_argument, nullptr, 'j'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, option_version},
      {"spectrum", no_argument, nullptr, option_spectrum},
      {"dipole", required_argument, nullptr, option_dipole},
      {"temperature", required_argument, nullptr, option_temperature},
      {"jmax", required_argument, nullptr, option_jmax},
      {"range", required_argument, nullptr, option_range},
      {"plot", required_argument, nullptr, option_plot},
      {"axes", no_argument, nullptr, option_axes},
      {"kraitchman", required_argument, nullptr, option_kraitchman},
      {"plot-scale", required_argument, nullptr, option_plot_scale},
      {"partition", no_argument, nullptr, option_partition},
      {"symmetry-tolerance", required_argument, nullptr, option_symmetry_tolerance},
      {"spin-weights", required_argument, nullptr, option_spin_weights},
      {"dipole-xyz", required_argument, nullptr, option_dipole_xyz},
      {"distortion", required_argument, nullptr, option_distortion},
      {"spcat", required_argument, nullptr, option_spcat},
      {nullptr, 0, nullptr, 0},
  };
  CommandLine line;
  // '+': options end at FILE, as POSIX has it; ':': a missing argument is
  // told apart from an unknown option. Messages are our own.
  opterr = 0;
  optind = 1;
  for (;;) {
    const int c = getopt_long(argc, argv, "+:au:irj:h", long_options, nullptr);
    if (c == -1) {
      break;
    }
    // The element of argv that held the option just read.
    const std::string_view seen = argv[optind - 1];
    switch (c) {
      case 'h':
        line.action = Options::Action::help;
        return line;
      case option_version:
        line.action = Options::Action::version;
        return line;
      case ':':
        fail_usage("option needs an argument", seen);
      case '?':
        if (seen.starts_with("--")) {
          // A known long option is refused only when given a value it does
          // not take.
          fail_usage(optopt != 0 ? "option takes no argument" : "unknown option", seen);
        }
        fail_usage("unknown option", std::string{'-', static_cast<char>(optopt)});
      default:
        line.given.push_back({c, seen, optarg != nullptr ? optarg : std::string_view()});
    }
  }
  line.operands = optind;
  return line;
}

// A finite decimal number, the whole text.
std::optional<double> finite_number(std::string_view text) {
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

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

// The second stage: each option's argument read and checked against the
// range of its setting, in the order given.
void read_settings(const CommandLine& line, Options& options) {
  rotor::SpectrumOptions& spectrum = options.spectrum;
  for (const Given& g : line.given) {
    const std::string_view text = g.argument;
    switch (g.code) {
      case 'a':
        options.all_frames = true;
        break;
      case 'u':
        if (const std::optional<rotor::Unit> unit = rotor::parse_unit(text)) {
          options.unit = *unit;
        } else {
          fail_usage("unit must be GHz, MHz or cm-1", text);
        }
        break;
      case 'j': {
        const std::optional<std::int32_t> n = integer(text);
        if (!n || *n < 0 || *n > rotor::max_threads) {
          fail_usage(
              "thread count must be an integer from 0 to " + std::to_string(rotor::max_threads),
              text);
        }
        options.threads = *n;
        break;
      }
      case option_kraitchman:
        options.constants_file = std::string(text);
        break;
      case option_dipole:
        parse_dipole(text, spectrum.dipole);
        check_spectrum(spectrum, rotor::SpectrumFault::dipole, true, text);
        check_spectrum(spectrum, rotor::SpectrumFault::no_dipole, true, text);
        options.geometry.dipole = rotor::DipoleSource::given;
        break;
      case option_dipole_xyz: {
        // Checked as a dipole along a, b, c would be; its projections are
        // checked again once the axes are known.
        rotor::SpectrumOptions along;
        parse_dipole(text, along.dipole, "dipole-xyz must be three finite numbers X,Y,Z in debye");
        check_spectrum(along, rotor::SpectrumFault::dipole, true, text);
        check_spectrum(along, rotor::SpectrumFault::no_dipole, true, text);
        std::copy(along.dipole, along.dipole + 3, options.geometry.dipole_xyz);
        options.geometry.dipole = rotor::DipoleSource::input_axes;
        break;
      }
      case option_symmetry_tolerance: {
        const std::optional<double> tol = finite_number(text);
        if (!tol || !(*tol > 0.0)) {
          fail_usage("symmetry tolerance must be a finite number of angstrom above 0", text);
        }
        options.geometry.symmetry_tolerance = *tol;
        break;
      }
      case option_distortion:
        try {
          spectrum.distortion = rotor::parse_distortion(text);
        } catch (const rotor::Error& e) {
          throw UsageError{e.what()};
        }
        break;
      case option_spcat: {
        // The files go beside BASE, a name and not a directory: its
        // directory must be there.
        const std::string fault = output_path_fault(std::string(text));
        if (!fault.empty()) {
          fail_usage("--spcat " + fault, text);
        }
        options.spcat = std::string(text);
        break;
      }
      case option_spin_weights: {
        // In any case, as units are.
        std::string lower(text);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower != "auto" && lower != "none") {
          fail_usage("spin weights must be auto or none", text);
        }
        options.geometry.spin_weights = lower == "auto";
        break;
      }
      case option_temperature: {
        const std::optional<double> t = finite_number(text);
        spectrum.temperature = t.value_or(rotor::default_temperature);
        check_spectrum(spectrum, rotor::SpectrumFault::temperature, t.has_value(), text);
        options.temperature_given = true;
        break;
      }
      case option_jmax: {
        // A negative number is no J, whatever number stands for auto.
        const std::optional<std::int32_t> j =
            text == "auto" ? std::optional<std::int32_t>(rotor::jmax_auto) : integer(text);
        const bool parsed = j && (*j >= 0 || text == "auto");
        spectrum.jmax = parsed ? *j : rotor::default_jmax;
        check_spectrum(spectrum, rotor::SpectrumFault::jmax, parsed, text);
        break;
      }
      case option_range: {
        const std::size_t colon = text.find(':');
        const std::optional<double> lo =
            colon == std::string_view::npos ? std::nullopt : finite_number(text.substr(0, colon));
        const std::optional<double> hi =
            colon == std::string_view::npos ? std::nullopt : finite_number(text.substr(colon + 1));
        spectrum.low = lo.value_or(0.0);
        spectrum.high = hi.value_or(0.0);
        check_spectrum(spectrum, rotor::SpectrumFault::range, lo && hi, text);
        options.range_given = true;
        break;
      }
      case option_plot:
        if (text.empty()) {
          fail_usage("--plot needs a file name", text);
        }
        options.plot = std::string(text);
        break;
      case option_plot_scale:
        if (text != "linear" && text != "log") {
          fail_usage("plot scale must be linear or log", text);
        }
        options.plot_log = text == "log";
        break;
      default:
        break;  // the modes, read in the third stage
    }
  }
}

// The options that choose a mode or may be refused with one: their long
// names and the mode each asks for, if it asks for one. The table's order
// gives each its bit in the table of what excludes what.
struct Role {
  int code;
  const char* name;
  std::optional<Options::Mode> mode;
};

constexpr Role roles[] = {
    {'a', "--all-frames", std::nullopt},
    {'i', "--isotopologues", Options::Mode::isotopologues},
    {'r', "--report", Options::Mode::report},
    {option_spectrum, "--spectrum", Options::Mode::spectrum},
    {option_axes, "--axes", Options::Mode::axes},
    {option_kraitchman, "--kraitchman", Options::Mode::kraitchman},
    {option_dipole, "--dipole", std::nullopt},
    {option_temperature, "--temperature", std::nullopt},
    {option_jmax, "--jmax", std::nullopt},
    {option_range, "--range", std::nullopt},
    {option_plot, "--plot", std::nullopt},
    {option_plot_scale, "--plot-scale", std::nullopt},
    {option_partition, "--partition", Options::Mode::partition},
    {option_symmetry_tolerance, "--symmetry-tolerance", std::nullopt},
    {option_spin_weights, "--spin-weights", std::nullopt},
    {option_dipole_xyz, "--dipole-xyz", std::nullopt},
    {option_distortion, "--distortion", std::nullopt},
    {option_spcat, "--spcat", std::nullopt},
};

constexpr const Role* role_of(int code) {
  for (const Role& role : roles) {
    if (role.code == code) {
      return &role;
    }
  }
  return nullptr;
}

constexpr unsigned bit(int code) {
  const Role* role = role_of(code);
  return role == nullptr ? 0 : 1u << (role - roles);
}

constexpr unsigned mode_options = bit('i') | bit('r') | bit(option_spectrum) | bit(option_axes) |
                                  bit(option_kraitchman) | bit(option_partition);
constexpr unsigned spectrum_settings = bit(option_dipole) | bit(option_temperature) |
                                       bit(option_jmax) | bit(option_range) | bit(option_plot) |
                                       bit(option_plot_scale);
// The settings --partition takes of them: the others shape only the list.
constexpr unsigned partition_settings = bit(option_dipole) | bit(option_temperature);
constexpr unsigned geometry_settings = bit(option_symmetry_tolerance) | bit(option_spin_weights) |
                                       bit(option_dipole_xyz) | bit(option_distortion);

// The mode an option asks for, or nullopt for a setting.
std::optional<Options::Mode> mode_of(int code) {
  const Role* role = role_of(code);
  return role == nullptr ? std::nullopt : role->mode;
}

constexpr unsigned in_mode(Options::Mode mode) {
  return 1u << static_cast<unsigned>(mode);
}

// What cannot be combined: in any of `modes`, the options of `options` are
// refused with `message`; a mode option only when it asks for another mode
// than the one chosen. A second mode is refused where it stands on the
// command line, by the first row it breaks; other options by the first row
// they break, in the order of the table.
struct Exclusion {
  unsigned modes;
  unsigned options;
  const char* message;
};

constexpr unsigned every_mode = in_mode(Options::Mode::constants) |
                                in_mode(Options::Mode::isotopologues) |
                                in_mode(Options::Mode::report) | in_mode(Options::Mode::spectrum) |
                                in_mode(Options::Mode::axes) | in_mode(Options::Mode::kraitchman) |
                                in_mode(Options::Mode::partition);
constexpr unsigned lists = in_mode(Options::Mode::spectrum) | in_mode(Options::Mode::partition);

constexpr Exclusion exclusions[] = {
    {in_mode(Options::Mode::isotopologues) | in_mode(Options::Mode::report), bit('i') | bit('r'),
     "--isotopologues and --report cannot be combined"},
    {every_mode & ~in_mode(Options::Mode::partition), mode_options & ~bit(option_partition),
     "--isotopologues, --report, --spectrum, --axes and --kraitchman exclude each other"},
    {every_mode, mode_options,
     "--isotopologues, --report, --spectrum, --partition, --axes and --kraitchman exclude each "
     "other"},
    {in_mode(Options::Mode::partition), bit('a'),
     "--partition works on the first frame, not with --all-frames"},
    {in_mode(Options::Mode::spectrum), bit('a'),
     "--spectrum works on the first frame, not with --all-frames"},
    {in_mode(Options::Mode::kraitchman), bit('a'),
     "--kraitchman works on the parent geometry, not with --all-frames"},
    {every_mode & ~lists, spectrum_settings,
     "--dipole, --temperature, --jmax, --range and --plot need --spectrum"},
    {in_mode(Options::Mode::partition), spectrum_settings & ~partition_settings,
     "--jmax, --range and --plot need --spectrum"},
    {every_mode & ~lists, geometry_settings,
     "--symmetry-tolerance, --spin-weights, --dipole-xyz and --distortion need --spectrum or "
     "--partition"},
    // Q is the rigid rotor's, with or without distortion of the lines.
    {in_mode(Options::Mode::partition), bit(option_distortion),
     "--distortion needs --spectrum: the partition function is the rigid rotor's"},
    {every_mode & ~in_mode(Options::Mode::spectrum), bit(option_spcat), "--spcat needs --spectrum"},
};

// Whether option `code` breaks `rule` in `mode`.
bool breaks(const Exclusion& rule, Options::Mode mode, int code) {
  return (rule.modes & in_mode(mode)) != 0 && (rule.options & bit(code)) != 0;
}

// The third stage, first part: the mode, the first one asked for, and no
// other.
void choose_mode(const CommandLine& line, Options& options) {
  for (const Given& g : line.given) {
    if (const std::optional<Options::Mode> mode = mode_of(g.code)) {
      options.mode = *mode;
      break;
    }
  }
  for (const Given& g : line.given) {
    const std::optional<Options::Mode> mode = mode_of(g.code);
    if (!mode || *mode == options.mode) {
      continue;
    }
    for (const Exclusion& rule : exclusions) {
      if (breaks(rule, options.mode, g.code)) {
        fail_usage(rule.message, g.seen);
      }
    }
  }
}

// The third stage, second part: the options the mode excludes, then the
// scale of a picture that is not drawn.
void check_combinations(const CommandLine& line, const Options& options) {
  for (const Exclusion& rule : exclusions) {
    for (const Given& g : line.given) {
      if (!mode_of(g.code) && breaks(rule, options.mode, g.code)) {
        fail_usage(rule.message, role_of(g.code)->name);
      }
    }
  }
  bool dipole = false;
  for (const Given& g : line.given) {
    if (g.code == option_plot_scale && options.plot.empty()) {
      fail_usage("--plot-scale needs --plot", role_of(g.code)->name);
    }
    if (g.code == option_dipole || g.code == option_dipole_xyz) {
      if (dipole) {
        fail_usage("--dipole and --dipole-xyz cannot be combined", role_of(g.code)->name);
      }
      dipole = true;
    }
  }
}

// FILE and NATOMS.
void read_operands(int argc, char** argv, int first, Options& options) {
  if (first >= argc) {
    throw UsageError{};
  }
  options.file = argv[first];
  // An option after the operands would be dropped unseen, and its absence
  // would change the result, so it is refused. A negative NATOMS is left to
  // the count's own message.
  for (int i = first + 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool negative_count = i == first + 1 && arg.size() > 1 && arg[1] >= '0' && arg[1] <= '9';
    if (arg.size() > 1 && arg[0] == '-' && !negative_count) {
      fail_usage("options go before FILE", arg);
    }
  }
  if (first + 1 < argc) {
    const std::string_view count = argv[first + 1];
    const std::optional<std::int32_t> natoms = rotor::parse_atom_count(count);
    if (!natoms) {
      fail_usage("atom count must be an integer from 1 to 2147483647", count);
    }
    options.natoms = *natoms;
  }
}

}  // namespace

Options parse_options(int argc, char** argv) {
  const CommandLine line = read_command_line(argc, argv);
  Options options;
  // The options before --help or --version are checked as far as they can
  // be alone.
  read_settings(line, options);
  choose_mode(line, options);
  options.action = line.action;
  if (line.action != Options::Action::run) {
    return options;
  }
  check_combinations(line, options);
  read_operands(argc, argv, line.operands, options);
  return options;
}

std::string usage_text() {
  char text[8192];
  std::snprintf(
      text, sizeof text,
      "usage: rotconst [OPTION]... FILE [NATOMS]\n"
      "prints the rotational constants A B C (largest first) of the XYZ geometry in FILE,\n"
      "from its first NATOMS atoms, or from as many as its first line says; FILE - is stdin\n"
      "  -a, --all-frames     a line for every frame of FILE, in file order; lines are\n"
      "                       written as frames are read, so those before a bad frame stay\n"
      "  -u, --unit UNIT      GHz (the default), MHz or cm-1, in any case\n"
      "  -i, --isotopologues  the parent line, then one for each atom and each other natural\n"
      "                       isotope of its element: 13C@2 is atom 2 made 13C\n"
      "  -r, --report         rotor type, Ray's kappa, moments, constants in every unit and\n"
      "                       the symmetry number, for a person; -i, -r, --axes, --spectrum,\n"
      "                       --partition and --kraitchman exclude each other\n"
      "  -j, --threads N      parse on N threads, 0 to %d, 0 for one per usable CPU; by\n"
      "                       default one per CPU for a regular file of 32 MiB or more, else 1\n"
      "  -h, --help           print this help\n"
      "      --version        print the version\n"
      "      --axes           each atom's symbol and its coordinates a b c in the principal\n"
      "                       axes, in angstrom (a of the smallest moment)\n"
      "      --kraitchman CONSTANTS  substitution coordinates |a| |b| |c| from the constants\n"
      "                       in CONSTANTS (as -i writes them, in --unit), beside the geometry's\n"
      "      --spectrum       the rigid-rotor lines of the first frame, in MHz, as lines of a\n"
      "                       JPL/CDMS catalog (.cat), sorted by frequency; its lines and\n"
      "                       partition function take every CPU, or -j N threads\n"
      "      --dipole MA,MB,MC  dipole components along a, b, c in debye; by default the\n"
      "                       title's dipole= (ASE's, in e*angstrom), else %g D along each\n"
      "                       axis the symmetry allows\n"
      "      --dipole-xyz X,Y,Z  the dipole in debye along the file's x, y, z, projected on\n"
      "                       the principal axes of --axes\n"
      "      --spin-weights W auto (the default), the nuclear-spin weights of the levels from\n"
      "                       the symmetry of the geometry, or none: every level weighs 1;\n"
      "                       in any case\n"
      "      --symmetry-tolerance TOL  how far, in angstrom, a rotated atom may land from an\n"
      "                       atom of its nuclide for a symmetry (default %g)\n"
      "      --distortion LIST  centrifugal distortion of the levels of the lines, NAME=VALUE\n"
      "                       pairs (quartic in kHz, sextic in Hz): Watson's A reduction DJ DJK\n"
      "                       DK dJ dK HJ HJK HKJ HK hJ hJK hK, S reduction DJ DJK DK d1 d2 HJ\n"
      "                       HJK HKJ HK h1 h2 h3, or D H of a linear molecule; not with\n"
      "                       --partition, whose Q is the rigid rotor's\n"
      "      --spcat BASE     also write BASE.par, BASE.var and BASE.int, SPCAT's and SPFIT's\n"
      "                       input for the same list\n"
      "      --partition      the partition function of the first frame, with the weights of\n"
      "                       --spectrum: T, Q and log10 Q at 300, 225, 150, 75, 37.5, 18.75\n"
      "                       and 9.375 K, and at --temperature's K\n"
      "      --temperature K  for the intensities and the partition function (default %g)\n"
      "      --jmax J         highest J of the lines, 0 to %d, or auto (the default): as far\n"
      "                       as lines come within 6 decades of the strongest, up to %d\n"
      "      --range LO:HI    keep lines with LO <= frequency <= HI, in MHz\n"
      "      --plot FILE      also draw the lines as an SVG picture in FILE\n"
      "      --plot-scale S   its intensities linear (the default) or log, as LGINT\n"
      "  --                   ends the options; options go before FILE\n",
      static_cast<int>(rotor::max_threads), rotor::default_dipole,
      rotor::default_symmetry_tolerance, rotor::default_temperature,
      static_cast<int>(rotor::spectrum_jmax_limit), static_cast<int>(rotor::spectrum_jmax_limit));
  return text;
}

}  // namespace app
