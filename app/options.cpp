#include "app/options.h"

#include <getopt.h>

#include <charconv>
#include <cmath>

#include <optional>
#include <string_view>

namespace app {

const char* const usage_text =
    "usage: rotconst [OPTION]... FILE [NATOMS]\n"
    "prints the rotational constants A B C (largest first) of the XYZ geometry in FILE,\n"
    "from its first NATOMS atoms, or from as many as its first line says; FILE - is stdin\n"
    "  -a, --all-frames     a line for every frame of FILE, in file order; lines are\n"
    "                       written as frames are read, so those before a bad frame stay\n"
    "  -u, --unit UNIT      GHz (the default), MHz or cm-1, in any case\n"
    "  -i, --isotopologues  the parent line, then one for each atom and each other natural\n"
    "                       isotope of its element: 13C@2 is atom 2 made 13C\n"
    "  -r, --report         rotor type, Ray's kappa, moments and constants in every unit,\n"
    "                       for a person; -i, -r, --axes and --spectrum exclude each other\n"
    "  -j, --threads N      parse on N threads, 0 to 1024, 0 for one per usable CPU; by\n"
    "                       default one per CPU for a regular file of 32 MiB or more, else 1\n"
    "  -h, --help           print this help\n"
    "      --version        print the version\n"
    "      --axes           each atom's symbol and its coordinates a b c in the principal\n"
    "                       axes, in angstrom (a of the smallest moment)\n"
    "      --kraitchman CONSTANTS  substitution coordinates |a| |b| |c| from the constants\n"
    "                       in CONSTANTS (as -i writes them, in --unit), beside the geometry's\n"
    "      --spectrum       the rigid-rotor lines of the first frame, in MHz, as lines of a\n"
    "                       JPL/CDMS catalog (.cat), sorted by frequency; its partition\n"
    "                       function takes every CPU, or -j N threads\n"
    "      --dipole MA,MB,MC  dipole components along a, b, c in debye (default 1,1,1)\n"
    "      --temperature K  for the intensities and the partition function (default 300)\n"
    "      --jmax J         highest J of the lines, 0 to 400 (default 20)\n"
    "      --range LO:HI    keep lines with LO <= frequency <= HI, in MHz\n"
    "      --plot FILE      also draw the lines as an SVG picture in FILE\n"
    "  --                   ends the options; options go before FILE\n";

namespace {

[[noreturn]] void fail_usage(std::string_view what, std::string_view text) {
  throw UsageError{std::string(what) + ", " + rotor::quote(text)};
}

enum : int {
  option_version = 256,
  option_spectrum,
  option_dipole,
  option_temperature,
  option_jmax,
  option_range,
  option_plot,
  option_axes,
  option_kraitchman
};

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

void parse_dipole(std::string_view text, double* dipole) {
  std::string_view rest = text;
  for (int g = 0; g < 3; ++g) {
    const std::size_t comma = g < 2 ? rest.find(',') : rest.size();
    const std::optional<double> value =
        comma == std::string_view::npos ? std::nullopt : finite_number(rest.substr(0, comma));
    if (!value) {
      fail_usage("dipole must be three finite numbers MA,MB,MC in debye", text);
    }
    dipole[g] = *value;
    rest = comma < rest.size() ? rest.substr(comma + 1) : std::string_view();
  }
}

void parse_range(std::string_view text, double& low, double& high) {
  const std::size_t colon = text.find(':');
  const std::optional<double> lo =
      colon == std::string_view::npos ? std::nullopt : finite_number(text.substr(0, colon));
  const std::optional<double> hi =
      colon == std::string_view::npos ? std::nullopt : finite_number(text.substr(colon + 1));
  if (!lo || !hi || *lo < 0 || *lo >= *hi) {
    fail_usage("range must be LO:HI in MHz with 0 <= LO < HI", text);
  }
  low = *lo;
  high = *hi;
}

}  // namespace

Options parse_options(int argc, char** argv) {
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
      {nullptr, 0, nullptr, 0},
  };
  std::string setting;  // the first setting of the spectrum given, if any
  Options options;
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
      case 'a':
        options.all_frames = true;
        break;
      case 'u':
        if (const std::optional<rotor::Unit> unit = rotor::parse_unit(optarg)) {
          options.unit = *unit;
        } else {
          fail_usage("unit must be GHz, MHz or cm-1", optarg);
        }
        break;
      case 'j': {
        // More threads than this only cost memory and start-up.
        constexpr std::int32_t max_threads = 1024;
        std::int32_t n = -1;
        const std::string_view text = optarg;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (ec != std::errc() || end != text.data() + text.size() || n < 0 || n > max_threads) {
          fail_usage("thread count must be an integer from 0 to 1024", text);
        }
        options.threads = n;
        break;
      }
      case 'i':
      case 'r':
      case option_spectrum:
      case option_axes:
      case option_kraitchman: {
        const Options::Mode mode = c == 'i'               ? Options::Mode::isotopologues
                                   : c == 'r'             ? Options::Mode::report
                                   : c == option_spectrum ? Options::Mode::spectrum
                                   : c == option_axes     ? Options::Mode::axes
                                                          : Options::Mode::kraitchman;
        if (c == option_kraitchman) {
          options.constants = optarg;
        }
        if (options.mode != Options::Mode::constants && options.mode != mode) {
          const auto old_pair = [](Options::Mode m) {
            return m == Options::Mode::isotopologues || m == Options::Mode::report;
          };
          fail_usage(old_pair(mode) && old_pair(options.mode)
                         ? "--isotopologues and --report cannot be combined"
                         : "--isotopologues, --report, --spectrum, --axes and --kraitchman "
                           "exclude each other",
                     seen);
        }
        options.mode = mode;
        break;
      }
      case option_dipole:
        parse_dipole(optarg, options.spectrum.dipole);
        setting = setting.empty() ? "--dipole" : setting;
        break;
      case option_temperature: {
        const std::optional<double> t = finite_number(optarg);
        if (!t || *t <= 0) {
          fail_usage("temperature must be a finite number of kelvin above 0", optarg);
        }
        options.spectrum.temperature = *t;
        setting = setting.empty() ? "--temperature" : setting;
        break;
      }
      case option_jmax: {
        constexpr std::int32_t most = 400;
        std::int32_t j = -1;
        const std::string_view text = optarg;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), j);
        if (ec != std::errc() || end != text.data() + text.size() || j < 0 || j > most) {
          fail_usage("jmax must be an integer from 0 to 400", text);
        }
        options.spectrum.jmax = j;
        setting = setting.empty() ? "--jmax" : setting;
        break;
      }
      case option_range:
        parse_range(optarg, options.spectrum.low, options.spectrum.high);
        setting = setting.empty() ? "--range" : setting;
        break;
      case option_plot:
        options.plot = optarg;
        setting = setting.empty() ? "--plot" : setting;
        break;
      case 'h':
        options.action = Options::Action::help;
        return options;
      case option_version:
        options.action = Options::Action::version;
        return options;
      case ':':
        fail_usage("option needs an argument", seen);
      default:
        if (seen.starts_with("--")) {
          // A known long option is refused only when given a value it does
          // not take.
          fail_usage(optopt != 0 ? "option takes no argument" : "unknown option", seen);
        }
        fail_usage("unknown option", std::string{'-', static_cast<char>(optopt)});
    }
  }
  if (options.mode == Options::Mode::spectrum && options.all_frames) {
    fail_usage("--spectrum works on the first frame, not with --all-frames", "--all-frames");
  }
  if (options.mode == Options::Mode::kraitchman && options.all_frames) {
    fail_usage("--kraitchman works on the parent geometry, not with --all-frames", "--all-frames");
  }
  if (!setting.empty() && options.mode != Options::Mode::spectrum) {
    fail_usage("--dipole, --temperature, --jmax, --range and --plot need --spectrum", setting);
  }
  if (optind >= argc) {
    throw UsageError{};
  }
  options.file = argv[optind];
  // An option after the operands would be dropped unseen, and its absence
  // would change the result, so it is refused. A negative NATOMS is left to
  // the count's own message.
  for (int i = optind + 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool negative_count = i == optind + 1 && arg.size() > 1 && arg[1] >= '0' && arg[1] <= '9';
    if (arg.size() > 1 && arg[0] == '-' && !negative_count) {
      fail_usage("options go before FILE", arg);
    }
  }
  if (optind + 1 < argc) {
    const std::string_view count = argv[optind + 1];
    const std::optional<std::int32_t> natoms = rotor::parse_atom_count(count);
    if (!natoms) {
      fail_usage("atom count must be an integer from 1 to 2147483647", count);
    }
    options.natoms = *natoms;
  }
  return options;
}

}  // namespace app
