#include "app/options.h"

#include <getopt.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/constants_in.h"
#include "app/option_table.h"
#include "rotor/error.h"

namespace app {
namespace {

// An option as the command line gave it: its row, the element of argv that
// held it, and its argument, if it takes one.
struct Given {
  const OptionRow* row;
  std::string_view seen;
  std::string_view argument;
};

// The first stage: the options getopt_long finds, up to FILE.
struct CommandLine {
  std::vector<Given> given;
  Options::Action action = Options::Action::run;
  int operands = 0;  // index of FILE in argv
};

// getopt_long returns a long option as this plus its row's index, and a
// short one as its letter.
constexpr int first_long_code = 256;

// getopt_long's tables, made from the rows. '+': options end at FILE, as
// POSIX has it; ':': a missing argument is told apart from an unknown
// option.
struct GetoptTables {
  std::vector<option> long_options;
  std::string short_options = "+:";
};

const GetoptTables& getopt_tables() {
  static const GetoptTables tables = [] {
    GetoptTables t;
    const std::span<const OptionRow> rows = option_rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int has_arg = rows[i].metavar != nullptr ? required_argument : no_argument;
      t.long_options.push_back(
          {rows[i].name, has_arg, nullptr, first_long_code + static_cast<int>(i)});
      if (rows[i].letter != 0) {
        t.short_options += rows[i].letter;
        t.short_options += has_arg == required_argument ? ":" : "";
      }
    }
    t.long_options.push_back({nullptr, 0, nullptr, 0});
    return t;
  }();
  return tables;
}

// The row of what getopt_long returned for an option it knows.
const OptionRow& row_of(int code) {
  const std::span<const OptionRow> rows = option_rows();
  if (code >= first_long_code) {
    return rows[static_cast<std::size_t>(code - first_long_code)];
  }
  for (const OptionRow& row : rows) {
    if (row.letter == code) {
      return row;
    }
  }
  throw rotor::Error("getopt_long returned an option of no row");
}

CommandLine read_command_line(int argc, char** argv) {
  const GetoptTables& tables = getopt_tables();
  CommandLine line;
  // Messages are our own.
  opterr = 0;
  optind = 1;
  for (;;) {
    const int c =
        getopt_long(argc, argv, tables.short_options.c_str(), tables.long_options.data(), nullptr);
    if (c == -1) {
      break;
    }
    // The element of argv that held the option just read.
    const std::string_view seen = argv[optind - 1];
    if (c == ':') {
      fail_usage("option needs an argument", seen);
    }
    if (c == '?') {
      if (seen.starts_with("--")) {
        // A known long option is refused only when given a value it does
        // not take.
        fail_usage(optopt != 0 ? "option takes no argument" : "unknown option", seen);
      }
      fail_usage("unknown option", std::string{'-', static_cast<char>(optopt)});
    }
    const OptionRow& row = row_of(c);
    if (row.action != Options::Action::run) {
      line.action = row.action;
      return line;
    }
    line.given.push_back({&row, seen, optarg != nullptr ? optarg : std::string_view()});
  }
  line.operands = optind;
  return line;
}

// The second stage: each option's argument read and checked against the
// range of its setting, in the order given.
void read_settings(const CommandLine& line, Options& options) {
  for (const Given& g : line.given) {
    if (g.row->store != nullptr) {
      g.row->store(g.argument, options);
    }
  }
}

// Whether the option of `row` breaks exclusion `rule` in `mode`.
bool breaks(const OptionRow& row, std::size_t rule, Options::Mode mode) {
  return (row.refused_by & (1u << rule)) != 0 && (exclusions()[rule].modes & in_mode(mode)) != 0;
}

// The message of the first exclusion the option of `row` breaks in `mode`,
// or nullptr.
const char* first_broken(const OptionRow& row, Options::Mode mode) {
  for (std::size_t rule = 0; rule < exclusions().size(); ++rule) {
    if (breaks(row, rule, mode)) {
      return exclusions()[rule].message;
    }
  }
  return nullptr;
}

std::string long_name(const OptionRow& row) {
  return std::string("--") + row.name;
}

bool given(const CommandLine& line, std::string_view name);

// The third stage, first part: the mode, the first one asked for, and no
// other. A second mode is refused where it stands on the command line. With
// --distortion-constants, -i asks for the isotopologues' constants too.
void choose_mode(const CommandLine& line, Options& options) {
  options.isotopologues_too = given(line, "distortion-constants") && given(line, "isotopologues");
  const auto counts = [&](const OptionRow& row) {
    return row.mode && !(options.isotopologues_too && *row.mode == Options::Mode::isotopologues);
  };
  for (const Given& g : line.given) {
    if (counts(*g.row)) {
      options.mode = *g.row->mode;
      break;
    }
  }
  for (const Given& g : line.given) {
    if (!counts(*g.row) || *g.row->mode == options.mode) {
      continue;
    }
    if (const char* message = first_broken(*g.row, options.mode)) {
      fail_usage(message, g.seen);
    }
  }
}

// Whether an option of the long name `name` was given.
bool given(const CommandLine& line, std::string_view name) {
  for (const Given& g : line.given) {
    if (g.row->name == name) {
      return true;
    }
  }
  return false;
}

// The third stage, second part: the options the mode excludes, by the
// first exclusion broken in the order of the table; then, in the order
// given, an option without one it needs and a second of options that
// exclude each other.
void check_combinations(const CommandLine& line, const Options& options) {
  for (std::size_t rule = 0; rule < exclusions().size(); ++rule) {
    for (const Given& g : line.given) {
      if (!g.row->mode && breaks(*g.row, rule, options.mode)) {
        fail_usage(exclusions()[rule].message, long_name(*g.row));
      }
    }
  }
  std::vector<const char*> exclusive;
  for (const Given& g : line.given) {
    const OptionRow& row = *g.row;
    if (row.needs != nullptr && !given(line, row.needs)) {
      fail_usage(long_name(row) + " needs --" + row.needs, long_name(row));
    }
    if (row.exclusive != nullptr) {
      for (const char* message : exclusive) {
        if (message == row.exclusive) {
          fail_usage(message, long_name(row));
        }
      }
      exclusive.push_back(row.exclusive);
    }
  }
}

// What the options of the Hessian need of one another.
void check_hessian_options(const Options& options) {
  if (options.reduction && !options.distortion_auto) {
    fail_usage("--reduction needs --distortion auto", "--reduction");
  }
  if (!options.hessian_file.empty() && !options.distortion_auto &&
      options.mode != Options::Mode::distortion_constants) {
    fail_usage("--hessian needs --distortion auto or --distortion-constants", "--hessian");
  }
}

// What --spectrum -a, the catalog of a conformer ensemble, does not take,
// and what only it takes of the settings of --conformers.
void check_ensemble_options(const Options& options) {
  if (options.mode != Options::Mode::spectrum) {
    return;
  }
  const rotor::ConformerSettings defaults;
  const bool grouping = options.conformers.same_constants != defaults.same_constants ||
                        options.conformers.same_energy != defaults.same_energy ||
                        options.conformers.energy_window.has_value();
  if (options.conformers.match) {
    fail_usage("--match needs --conformers", "--match");
  }
  if (!options.all_frames) {
    if (grouping) {
      fail_usage("--same-constants, --same-energy and --energy-window need --spectrum -a",
                 "--spectrum");
    }
    return;
  }
  const struct {
    bool given;
    const char* option;
    const char* message;
  } refused[] = {
      {!options.spcat.empty(), "--spcat",
       "--spcat writes one geometry's files, not with --all-frames"},
      {options.distortion_auto, "--distortion",
       "--distortion auto takes one geometry's Hessian, not with --all-frames"},
      {options.geometry.constants.has_value() || !options.constants_par.empty(), "--constants",
       "--constants stand for one geometry's, not with --all-frames"},
      {options.file == "-", "-", "--spectrum -a reads FILE twice: give a file, not standard input"},
  };
  for (const auto& r : refused) {
    if (r.given) {
      fail_usage(r.message, r.option);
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

// The last stage, once the command line is whole: what the file system
// must allow of the arguments, in the order given, before anything is read.
void check_files(const CommandLine& line) {
  for (const Given& g : line.given) {
    if (g.row->check_files != nullptr) {
      g.row->check_files(g.argument);
    }
  }
}

// Where the text of each option starts in --help.
constexpr std::size_t help_column = 23;

// The help text of a row with its values put in.
std::string expand(std::string_view help) {
  std::string text;
  for (;;) {
    const std::size_t open = help.find('{');
    text += help.substr(0, open);
    if (open == std::string_view::npos) {
      return text;
    }
    const std::size_t close = help.find('}', open);
    text += help_value(help.substr(open + 1, close - open - 1));
    help = help.substr(close + 1);
  }
}

// An entry of --help: the names, then the text from help_column on, or
// two spaces after names that reach it; each later line indented to it.
std::string help_entry(std::string names, std::string_view help) {
  names += names.size() < help_column ? std::string(help_column - names.size(), ' ') : "  ";
  std::string text = expand(help);
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
    text.insert(at + 1, help_column, ' ');
  }
  return names + text + "\n";
}

std::string help_names(const OptionRow& row) {
  std::string names = row.letter != 0 ? std::string("  -") + row.letter + ", " : "      ";
  names += long_name(row);
  if (row.metavar != nullptr) {
    names += std::string(" ") + row.metavar;
  }
  return names;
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
  check_hessian_options(options);
  check_constants_in(options);
  read_operands(argc, argv, line.operands, options);
  check_ensemble_options(options);
  check_files(line);
  return options;
}

std::string usage_text() {
  std::string text =
      "usage: rotconst [OPTION]... FILE [NATOMS]\n"
      "prints the rotational constants A B C (largest first) of the XYZ geometry in FILE,\n"
      "from its first NATOMS atoms, or from as many as its first line says; FILE - is stdin;\n"
      "FILE may also be a Gaussian log or .fchk, an ORCA output or .hess (see --format)\n";
  for (const OptionRow& row : option_rows()) {
    text += help_entry(help_names(row), row.help);
  }
  return text + help_entry("  --", "ends the options; options go before FILE");
}

}  // namespace app
