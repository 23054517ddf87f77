// The settings of a rigid-rotor line list, what is said of how it ended,
// and the list itself, read out whole.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rotor/catalog.h"
#include "rotor/error.h"
#include "rotor/print.h"
#include "rotor/rotor_type.h"
#include "rotor/spectroscopy/line_list.h"
#include "rotor/spectroscopy/line_output.h"
#include "rotor/spectrum.h"

namespace rotor {

// Checks the settings of a line list, builds the list once they pass, and words the warnings about
// how it ended. spectrum_fault returns the first setting that fails, and check_spectrum_options
// throws its text as an Error. rigid_rotor_spectrum goes through detail::checked_list, which tests
// options and constants before sorted_list does any work, then reads the whole list out with
// all_lines. The SpectrumEnd passed along that path is what the warning functions read;
// end_warnings gathers their texts.
SpectrumFault spectrum_fault(const SpectrumOptions& options) {
  for (const double mu : options.dipole) {
    // Written as a negated range so that a NaN, which compares unequal to 0 and fails both bounds,
    // is refused too. A component of exactly 0 is allowed here; all three being 0 is the next
    // test.
    if (mu != 0.0 && !(std::fabs(mu) >= smallest_dipole && std::fabs(mu) <= largest_dipole)) {
      return SpectrumFault::dipole;
    }
  }
  if (options.dipole[0] == 0.0 && options.dipole[1] == 0.0 && options.dipole[2] == 0.0) {
    return SpectrumFault::no_dipole;
  }
  if (!(std::isfinite(options.temperature) && options.temperature > 0.0)) {
    return SpectrumFault::temperature;
  }
  // jmax_auto is let through before the range test, so its value need not lie within 0 to
  // spectrum_jmax_limit.
  if (options.jmax != jmax_auto && (options.jmax < 0 || options.jmax > spectrum_jmax_limit)) {
    return SpectrumFault::jmax;
  }
  if (!(std::isfinite(options.low) && std::isfinite(options.high) && options.low >= 0.0 &&
        options.high > options.low)) {
    return SpectrumFault::range;
  }
  return SpectrumFault::none;
}

const char* spectrum_fault_text(SpectrumFault fault) {
  switch (fault) {
    case SpectrumFault::none:
      break;
    case SpectrumFault::dipole:
      static_assert(smallest_dipole == 1e-6 && largest_dipole == 1e3, "as the text says");
      return "dipole components must be 0 or from 1e-6 to 1000 debye in magnitude";
    case SpectrumFault::no_dipole:
      return "dipole must have a component other than 0";
    case SpectrumFault::temperature:
      return "temperature must be a finite number of kelvin above 0";
    case SpectrumFault::jmax: {
      // Static, because the caller gets a bare pointer into this string: it must outlive the call.
      static const std::string text =
          "jmax must be auto or an integer from 0 to " + std::to_string(spectrum_jmax_limit);
      return text.c_str();
    }
    case SpectrumFault::range:
      return "range must be LO:HI in MHz with 0 <= LO < HI";
  }
  return "";
}

std::vector<std::string> left_out_warnings(const SpectrumEnd& end) {
  std::vector<std::string> out;
  const auto lines = [](std::int64_t n) {
    return std::to_string(n) + (n == 1 ? " line left out: " : " lines left out: ");
  };
  if (end.wide_j > 0) {
    // catalog_j_max is the last J that fits, so the first one left out is one more.
    out.push_back(lines(end.wide_j) + "J of " + std::to_string(catalog_j_max + 1) +
                  " or more does not fit the catalog's fields");
  }
  if (end.wide_frequency > 0) {
    out.push_back(lines(end.wide_frequency) +
                  "frequencies of 1e8 MHz or more do not fit the catalog's field");
  }
  if (end.wide_elo > 0) {
    out.push_back(lines(end.wide_elo) +
                  "lower-level energies of 1e5 cm-1 or more do not fit the catalog's field");
  }
  if (end.wide_lgint > 0) {
    out.push_back(lines(end.wide_lgint) + "LGINT below -99.9999 does not fit the catalog's field");
  }
  return out;
}

// An empty string means no warning, here as in strong_edge_warning; a negative distorted_j marks
// that the 1 % level was not passed.
std::string distortion_range_warning(const SpectrumEnd& end) {
  if (end.distorted_j < 0) {
    return "";
  }
  char share[32];
  // The share is a fraction: 0.0234 prints as 2.34.
  std::snprintf(share, sizeof share, "%.3g", 100 * end.distorted_share);
  return "the distortion terms pass 1 % of the rigid energy from J = " +
         std::to_string(end.distorted_j) + " and reach " + share +
         " % in the list: the Watson series is far outside the J where its constants hold";
}

std::string strong_edge_warning(const SpectrumOptions& options, const SpectrumEnd& end) {
  const std::string at = "lines are still strong at J = " + std::to_string(end.jmax);
  // Tested first, since a list can be capped and also have lost lines to the catalog's J field;
  // the field is then the limit named.
  if (end.wide_j > 0 && (end.capped || end.edge >= -strong_edge)) {
    return at + ", the highest the catalog's fields hold; the list ends there";
  }
  if (end.capped) {
    return at + ", as far as --jmax auto goes; the list ends there";
  }
  // Only a jmax the caller chose is reported here; under auto, an end that was not capped gives no
  // warning.
  if (options.jmax != jmax_auto && end.edge >= -strong_edge) {
    return at + "; the list ends there";
  }
  return "";
}

std::vector<std::string> end_warnings(const SpectrumOptions& options, const SpectrumEnd& end) {
  std::vector<std::string> out = left_out_warnings(end);
  // Taken by value so that each text can be moved out: the elements of an initializer list are
  // const.
  for (std::string text : {distortion_range_warning(end), strong_edge_warning(options, end)}) {
    if (!text.empty()) {
      out.push_back(std::move(text));
    }
  }
  return out;
}

void check_spectrum_options(const SpectrumOptions& options) {
  const SpectrumFault fault = spectrum_fault(options);
  if (fault != SpectrumFault::none) {
    throw Error(spectrum_fault_text(fault));
  }
}

namespace detail {

// Resets end before any check can throw, so a caller never sees values from an earlier list. The
// options come before the constants, and the tests below rely on check_constants having accepted
// abc.
std::unique_ptr<SortedList> checked_list(const double* abc, const SpectrumOptions& options,
                                         SpectrumEnd& end) {
  end = SpectrumEnd{};
  check_spectrum_options(options);
  check_constants(abc);
  // An infinite A is how a linear molecule is given.
  const bool linear = std::isinf(abc[0]);
  // The tolerance is relative to B, so it means the same for large and small constants.
  if (linear && classify_rotor(abc) == RotorType::linear &&
      std::fabs(abc[1] - abc[2]) > equal_constants_tolerance * abc[1]) {
    throw Error("a linear rotor has one constant: B and C must be equal");
  }
  // Both sides must agree: an infinite A with Reduction::a throws, as does a finite A with
  // Reduction::linear. Reduction::none fits either kind.
  if (linear != (options.distortion.reduction == Reduction::linear) &&
      options.distortion.reduction != Reduction::none) {
    throw Error(linear ? "a linear molecule takes the distortion constants D and H alone"
                       : "D and H are a linear molecule's distortion constants; this molecule "
                         "is not linear and takes those of Watson's A or S reduction");
  }
  // The list returned here has had no lines put in it, and end keeps its defaults, so a molecule
  // without a spectrum is a valid result and not an error.
  if (!std::isfinite(abc[1]) || (!linear && classify_rotor(abc) == RotorType::spherical_top)) {
    // A single atom, or a spherical top: no dipole, no lines.
    return std::make_unique<SortedList>(options.memory_budget, options.weights);
  }
  return sorted_list(abc, options, end);
}

}  // namespace detail

std::vector<SpectralLine> rigid_rotor_spectrum(const double* abc, const SpectrumOptions& options,
                                               SpectrumEnd* end) {
  // Stands in for the caller's record when end is null, as checked_list needs one to write to.
  SpectrumEnd ending;
  const std::unique_ptr<detail::SortedList> list =
      detail::checked_list(abc, options, end != nullptr ? *end : ending);
  return detail::all_lines(*list, options.threads, options.pool);
}

}  // namespace rotor
