// The rigid-rotor spectrum: its settings and their checks, and the list of
// lines with intensities as the JPL and CDMS catalogs give them. The levels,
// line strengths, partition function and catalog lines it is made of have
// headers of their own, which this includes for its users.
// Constants are in MHz, A >= B >= C, as calc_rotc gives them times 1000.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rotor/catalog.h"
#include "rotor/distortion.h"
#include "rotor/levels.h"
#include "rotor/line_strength.h"
#include "rotor/partition.h"
#include "rotor/spectral_line.h"
#include "rotor/spin_weights.h"
#include "rotor/units.h"
#include "rotor/worker_pool.h"

namespace rotor {

// The jmax that stands for as far as the lines are strong: the smallest J
// past which no line comes within auto_range decades of the strongest line
// of the list, up to spectrum_jmax_limit.
inline constexpr std::int32_t jmax_auto = -1;

// Lines weaker than the strongest of the list by more than this many
// decades of intensity are left out of it: the catalogs' dynamic range.
inline constexpr double list_dynamic_range = 10.0;
inline constexpr double auto_range = 6.0;  // decades

// The settings of a spectrum when none is given: the program's defaults and
// the Python module's.
inline constexpr double default_dipole = 1.0;         // debye, along each axis
inline constexpr double default_temperature = 300.0;  // K
inline constexpr std::int32_t default_jmax = jmax_auto;
// The memory the lines of a list are held in before they go to a temporary
// file, in bytes: 1 GiB, some 33 million lines.
inline constexpr std::size_t default_memory_budget = std::size_t{1} << 30;

struct SpectrumOptions {
  double dipole[3] = {default_dipole, default_dipole, default_dipole};  // debye, along a, b, c
  double temperature = default_temperature;                             // K
  std::int32_t jmax = default_jmax;
  double low = 0.0;  // MHz: lines with low <= frequency <= high are kept
  double high = 1e300;
  // For the partition function, as thread_count takes it, and the pool to
  // run them on, or nullptr for one made for the call.
  int threads = 1;
  WorkerPool* pool = nullptr;
  // Called between the J of the partition function and of the lines.
  Interrupt interrupt;
  // The nuclear-spin weights of the levels: GUP is (2J' + 1) g' (rounded
  // to a whole number where a K doublet shares an odd weight), each
  // intensity carries g'', the partition function sums g (2J + 1)
  // exp(-E / kT), a level of weight 0 has no line, and ELO and E are
  // measured from the lowest level that exists.
  LevelWeights weights;
  // Centrifugal distortion of the levels of the lines; the partition
  // function stays the rigid rotor's (see README).
  Distortion distortion;
  // Bytes of the lines' records held in memory; past it, sorted runs of
  // them go to a nameless file in $TMPDIR, to be merged as they are read
  // out. The list is the same either way.
  std::size_t memory_budget = default_memory_budget;
};

// The largest jmax rigid_rotor_spectrum takes: beyond it the levels of one J
// are too many to be worth diagonalising for a search.
inline constexpr std::int32_t spectrum_jmax_limit = 400;

// The magnitudes a dipole component other than 0 may have, in debye: far
// beyond those of molecules on either side, and near enough that no
// intensity of a catalog line overflows or underflows.
inline constexpr double smallest_dipole = 1e-6;
inline constexpr double largest_dipole = 1e3;

// What is wrong with the options of a spectrum, setting by setting.
enum class SpectrumFault {
  none,
  dipole,       // a component neither 0 nor of a magnitude from smallest to largest_dipole
  no_dipole,    // every component 0: no line at all
  temperature,  // not a finite number above 0
  jmax,         // neither jmax_auto nor from 0 to spectrum_jmax_limit
  range,        // a bound that is not finite, or not 0 <= low < high
};

// The first fault of the options, in the order of the enum.
SpectrumFault spectrum_fault(const SpectrumOptions& options);

// What a fault means, for a message ("temperature must be ..."); "" for
// SpectrumFault::none.
const char* spectrum_fault_text(SpectrumFault fault);

// Throws Error with spectrum_fault_text when the options have a fault.
void check_spectrum_options(const SpectrumOptions& options);

// The lines of the rigid rotor between levels with J <= jmax, a-, b- and
// c-type (dJ = 0, +-1), with intensities at the temperature, sorted by
// frequency: every line within the range whose intensity is within 10
// decades of the strongest, whose frequency is at least 0.0001 MHz, and
// whose fields fit a catalog line. The options are checked first, as
// check_spectrum_options does. A linear rotor (abc[0] inf) gives J+1
// <- J, a-type only; a spherical top none.
//
// `end`, when given, tells how the list ended, and the Q of its lines.
struct SpectrumEnd {
  std::int32_t jmax = 0;  // the highest J of the levels taken
  // The partition function the intensities are divided by.
  double q = 0;
  // LGINT of the strongest line of the list with a level of that J, less
  // that of the strongest line of the list: near 0 when the list ends
  // among strong lines. -inf when it has no such line.
  double edge = -INFINITY;
  // With jmax_auto: the list stopped at spectrum_jmax_limit, with lines
  // still within auto_range decades of its strongest.
  bool capped = false;
  // Lines within the list's cut that a field of the catalog line cannot
  // hold, and so are not in it: how many, and from which J (of the upper
  // level) or frequency (MHz) on.
  std::int64_t wide_j = 0;
  std::int64_t wide_frequency = 0;
  double wide_frequency_from = 0;
  std::int64_t wide_elo = 0;
  double wide_elo_from = 0;  // cm-1
  std::int64_t wide_lgint = 0;
  // With distortion: the first J of the list at which a level's distortion
  // term exceeds distortion_warning of its rigid energy, or -1, and the
  // largest share it reaches at any J of the list.
  std::int32_t distorted_j = -1;
  double distorted_share = 0;
};

// A distortion term beyond this share of its level's rigid energy is far
// outside the J where a Watson series holds: the program says so.
inline constexpr double distortion_warning = 0.01;

// One line for each kind of line left out of the list because a field
// cannot hold it ("1234 lines left out: J of 360 or more does not fit the
// catalog's fields"), none when none was.
std::vector<std::string> left_out_warnings(const SpectrumEnd& end);

// "the distortion terms reach N % of the rigid energy at J = ..." when a
// level of the list is distorted by more than distortion_warning; else "".
std::string distortion_range_warning(const SpectrumEnd& end);

// A list whose edge is within this many decades of its strongest line ends
// among strong lines, and the program and the module say so.
inline constexpr double strong_edge = 3.0;

// "lines are still strong at J = N; the list ends there", or the same for
// a capped auto list, when the list ended among strong lines; else "".
std::string strong_edge_warning(const SpectrumOptions& options, const SpectrumEnd& end);

// What a reader of the list must know of how it ended, in this order:
// left_out_warnings, then distortion_range_warning and strong_edge_warning
// where they say something.
std::vector<std::string> end_warnings(const SpectrumOptions& options, const SpectrumEnd& end);

std::vector<SpectralLine> rigid_rotor_spectrum(const double* abc, const SpectrumOptions& options,
                                               SpectrumEnd* end = nullptr);

// Second radiation constant hc/k in cm K (CODATA 2018): kT in cm-1 is T
// over this.
inline constexpr double second_radiation_constant = 1.438776877;

}  // namespace rotor
