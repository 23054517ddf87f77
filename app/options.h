// The command line of rotconst.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "rotor/conformers.h"
#include "rotor/distortion.h"
#include "rotor/molecule_spectrum.h"
#include "rotor/qc_output.h"
#include "rotor/spectrum.h"
#include "rotor/units.h"
#include "rotor/worker_pool.h"
#include "rotor/xyz.h"

namespace app {

inline constexpr int exit_error = 1;  // bad input, or the result could not be written
inline constexpr int exit_usage_error = 2;

struct Options {
  enum class Action { run, help, version };
  Action action = Action::run;
  enum class Mode {
    constants,
    isotopologues,
    report,
    spectrum,
    axes,
    kraitchman,
    partition,
    distortion_constants,
    conformers
  };
  Mode mode = Mode::constants;
  rotor::SpectrumOptions spectrum;  // with Mode::spectrum and Mode::partition
  // What the geometry decides there: the spin weights, and the dipole
  // unless --dipole gives it.
  rotor::GeometrySettings geometry;
  bool temperature_given = false;  // --temperature, which --partition adds
  std::string spcat;               // --spcat BASE, or ""
  std::string plot;                // SVG file of the spectrum, or ""
  bool plot_log = false;           // its intensities as LGINT
  bool range_given = false;        // --range, which the picture's axis then spans
  std::string constants_file;      // with Mode::kraitchman: the CONSTANTS file
  // With Mode::conformers; its temperature is --temperature's when given.
  rotor::ConformerSettings conformers;
  std::string constants_par;  // --constants BASE.par or BASE.var, or ""
  bool all_frames = false;
  rotor::Unit unit = rotor::Unit::ghz;
  std::int32_t threads = rotor::threads_default;
  // --distortion auto: the quartic constants of the Hessian, in the
  // reduction --reduction names (unset: A), under those typed after it.
  bool distortion_auto = false;
  std::string distortion_typed;
  std::optional<rotor::Reduction> reduction;
  bool isotopologues_too = false;         // -i with --distortion-constants
  std::string hessian_file;               // --hessian HFILE, or ""
  std::optional<rotor::QcFormat> format;  // --format, or told by content
  bool qc_masses = false;                 // the output's own masses
  std::string file;                       // "-" is standard input
  std::int32_t natoms = rotor::count_from_file;
};

// A bad command line: `message` is printed after "rotconst: ".
struct UsageError {
  std::string message;
};

// Parses the options, which come before FILE, then FILE and NATOMS; what
// follows NATOMS is ignored. Throws UsageError.
Options parse_options(int argc, char** argv);

// The text of --help, which also goes to stderr when FILE is missing.
std::string usage_text();

}  // namespace app
