// The options of rotconst, a row each: getopt_long's tables, the checks of
// the command line and --help are all made from the rows.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/options.h"

namespace app {

// The bit of a mode in a set of modes.
constexpr unsigned in_mode(Options::Mode mode) {
  return 1u << static_cast<unsigned>(mode);
}

// What an option cannot be combined with: in any of `modes`, the options
// this refuses are refused with `message`; a mode option only when it asks
// for another mode than the one chosen.
struct Exclusion {
  unsigned modes;
  const char* message;
};

struct OptionRow {
  const char* name;               // the long name, without "--"
  char letter = 0;                // the short name, or 0 for none
  const char* metavar = nullptr;  // its argument as --help names it; nullptr: it takes none
  // Reads the argument, refuses it outside the range of its setting, and
  // stores it; nullptr for an option that only asks for a mode or an action.
  void (*store)(std::string_view argument, Options& options) = nullptr;
  // What the file system must allow of the argument, checked once the whole
  // command line is read.
  void (*check_files)(std::string_view argument) = nullptr;
  std::optional<Options::Mode> mode = std::nullopt;  // the mode it asks for
  Options::Action action = Options::Action::run;     // what it does instead of a run
  unsigned refused_by = 0;                           // a bit for each exclusion that refuses it
  const char* needs = nullptr;                       // an option it is refused without, or nullptr
  // Options that exclude each other, and a second of the same, share this
  // message; nullptr for none.
  const char* exclusive = nullptr;
  // Its text in --help, lines after the first indented; "{NAME}" stands for
  // a value that help_value gives.
  const char* help = "";
};

// In the order of --help.
std::span<const OptionRow> option_rows();

// In the order their messages are reported: an option breaks the first
// whose bit it has and which refuses it in the mode chosen.
std::span<const Exclusion> exclusions();

// The text of "{NAME}" in the help of a row: a default or a limit, from
// the constant the program uses. Throws rotor::Error for an unknown NAME.
std::string help_value(std::string_view name);

// A finite decimal number, the whole text, as the options take numbers.
std::optional<double> finite_number(std::string_view text);

// Throws UsageError "WHAT, 'TEXT'".
[[noreturn]] void fail_usage(std::string_view what, std::string_view text);

}  // namespace app
