#include "app/spectrum_mode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "rotor/elements.h"
#include "rotor/error.h"
#include "rotor/spectroscopy.h"
#include "rotor/units.h"

namespace app {
namespace {

// Distortion constants of the other kind of molecule are a mistake of the
// command line, though only the geometry tells it.
void check_distortion_kind(const rotor::Distortion& d, bool linear) {
  if (d.reduction == rotor::Reduction::none ||
      linear == (d.reduction == rotor::Reduction::linear)) {
    return;
  }
  throw UsageError{linear ? "--distortion: a linear molecule takes the distortion constants D "
                            "and H alone"
                          : "--distortion: D and H are a linear molecule's distortion "
                            "constants; this molecule is not linear and takes those of "
                            "Watson's A or S reduction (DJ DJK DK ...)"};
}

// Why a list has no line, when neither the dipole nor the spin statistics
// already said so.
std::string empty_reason(const Frame& f, const SpectrumResult& r,
                         const rotor::SpectrumOptions& given, bool range_given) {
  if (f.natoms == 1) {
    return "no line: a single atom has no rotational spectrum";
  }
  if (!std::isfinite(r.mhz[1])) {
    return "no line: the atoms are all at one point, which has no rotational spectrum";
  }
  if (given.jmax == 0) {
    return "no line: J = 0 alone has no transition";
  }
  if (r.linear && r.dipole[0] == 0.0) {
    return "no line: no dipole component along which a line can occur (a linear molecule's "
           "lines need one along a)";
  }
  if (!r.linear && rotor::classify_rotor(r.mhz) == rotor::RotorType::spherical_top) {
    return "no line: a spherical top has no dipole along which a line can occur";
  }
  if (r.gup_left_out > 0) {
    return "no line: every line is left out, its GUP too large for the catalog's field";
  }
  const std::vector<std::string> wide = rotor::left_out_warnings(r.end);
  if (!wide.empty()) {
    return "no line: every line is left out; " + wide.front();
  }
  if (range_given) {
    char text[128];
    std::snprintf(text, sizeof text, "no line: nothing in --range %.10g:%.10g MHz", given.low,
                  given.high);
    return text;
  }
  return "no line: every line is weaker than the list's cut";
}

// GUP in the catalog's field: the weights divided by their common divisor
// where a GUP would not fit, and the lines that still do not, left out.
void fit_gup(SpectrumResult& r) {
  std::int64_t largest = 0;
  for (const rotor::SpectralLine& line : r.lines) {
    largest = std::max(largest, line.gup);
  }
  if (largest <= rotor::catalog_gup_max) {
    return;
  }
  r.divisor = r.used.weights.common_divisor();
  r.gup_left_out_from = rotor::spectrum_jmax_limit;
  std::erase_if(r.lines, [&](const rotor::SpectralLine& line) {
    if (line.gup / r.divisor <= rotor::catalog_gup_max) {
      return false;
    }
    ++r.gup_left_out;
    r.gup_left_out_from = std::min(r.gup_left_out_from, line.upper.j);
    return true;
  });
}

// "b", "a and b", "a, b and c": the axes of the dipole's components.
std::string axes_of(const double* dipole) {
  std::vector<std::string> names;
  for (int g = 0; g < 3; ++g) {
    if (dipole[g] != 0.0) {
      names.emplace_back(1, static_cast<char>('a' + g));
    }
  }
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    out += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  }
  return out;
}

}  // namespace

rotor::GeometrySettings frame_geometry(const Frame& f, const rotor::GeometrySettings& geometry) {
  rotor::GeometrySettings settings = geometry;
  if (settings.dipole == rotor::DipoleSource::symmetry && f.dipole != nullptr) {
    settings.dipole = rotor::DipoleSource::input_axes;
    std::copy(f.dipole, f.dipole + 3, settings.dipole_xyz);
  }
  return settings;
}

SpectrumResult make_spectrum(const Frame& f, const rotor::SpectrumOptions& given,
                             const rotor::GeometrySettings& geometry, bool range_given) {
  const std::int32_t tag = rotor::catalog_tag(rotor::mass_number(f.masses, f.natoms));
  SpectrumResult result;
  double* mhz = result.mhz;
  frame_constants(f, mhz);
  rotor::convert_rotc(mhz, mhz, rotor::Unit::mhz);
  rotor::SpectrumOptions options = given;
  const rotor::GeometrySettings settings = frame_geometry(f, geometry);
  rotor::apply_geometry(f.masses, f.coords, f.natoms, settings, true, options, mhz);
  result.linear = std::isinf(mhz[0]);
  check_distortion_kind(options.distortion, result.linear);
  std::copy(options.dipole, options.dipole + 3, result.dipole);
  result.source = settings.dipole;
  result.from_title = settings.dipole != geometry.dipole;
  result.default_dipole = settings.dipole == rotor::DipoleSource::symmetry;
  result.lines = rotor::rigid_rotor_spectrum(mhz, options, &result.end);
  result.used = options;
  result.jmax = result.end.jmax;
  result.tag = tag;
  fit_gup(result);
  if (result.lines.empty()) {
    throw rotor::Error(empty_reason(f, result, given, range_given));
  }
  result.strongest = -INFINITY;
  for (const rotor::SpectralLine& line : result.lines) {
    result.strongest = std::max(result.strongest, line.lgint);
  }
  result.q = rotor::partition_function(mhz, options.temperature, options.threads, options.pool,
                                       options.interrupt, options.weights);
  return result;
}

void print_catalog(const SpectrumResult& result, std::FILE* out) {
  if (result.default_dipole) {
    std::fprintf(stderr,
                 "rotconst: no dipole given: %g D along %s (the axes the symmetry allows); "
                 "intensities scale with \u03bc\u00b2\n",
                 rotor::default_dipole, axes_of(result.dipole).c_str());
  }
  if (result.divisor > 1) {
    std::fprintf(stderr,
                 "rotconst: spin weights divided by %lld, and Q with them, so that GUP fits the "
                 "catalog's field\n",
                 static_cast<long long>(result.divisor));
  }
  if (result.gup_left_out > 0) {
    std::fprintf(stderr,
                 "rotconst: %lld line%s left out: GUP of %lld or more, from J = %d on, does not "
                 "fit the catalog's field\n",
                 static_cast<long long>(result.gup_left_out), result.gup_left_out == 1 ? "" : "s",
                 static_cast<long long>(rotor::catalog_gup_max + 1),
                 static_cast<int>(result.gup_left_out_from));
  }
  for (const std::string& wide : rotor::left_out_warnings(result.end)) {
    std::fprintf(stderr, "rotconst: %s\n", wide.c_str());
  }
  const std::string distorted = rotor::distortion_range_warning(result.end);
  if (!distorted.empty()) {
    std::fprintf(stderr, "rotconst: %s\n", distorted.c_str());
  }
  // A list that ends among strong lines is not the spectrum: say so, once.
  const std::string warning = rotor::strong_edge_warning(result.used, result.end);
  if (!warning.empty()) {
    std::fprintf(stderr, "rotconst: %s\n", warning.c_str());
  }
  for (const rotor::SpectralLine& line : result.lines) {
    std::fputs(rotor::catalog_line(line, result.tag, result.linear, result.divisor).c_str(), out);
  }
}

void print_partition(const Frame& f, const rotor::SpectrumOptions& given,
                     const rotor::GeometrySettings& geometry, bool temperature_given,
                     std::FILE* out) {
  // The temperatures of the JPL and CDMS catalogs, K.
  std::vector<double> temperatures = {300, 225, 150, 75, 37.5, 18.75, 9.375};
  if (temperature_given && std::find(temperatures.begin(), temperatures.end(), given.temperature) ==
                               temperatures.end()) {
    temperatures.insert(std::find_if(temperatures.begin(), temperatures.end(),
                                     [&](double t) { return t < given.temperature; }),
                        given.temperature);
  }
  double mhz[3];
  frame_constants(f, mhz);
  rotor::convert_rotc(mhz, mhz, rotor::Unit::mhz);
  rotor::SpectrumOptions options = given;
  rotor::apply_geometry(f.masses, f.coords, f.natoms, geometry, false, options, mhz);
  for (const double t : temperatures) {
    // An atom does not rotate: its one level is all of Q.
    const double q = std::isfinite(mhz[1])
                         ? rotor::partition_function(mhz, t, options.threads, options.pool,
                                                     options.interrupt, options.weights)
                         : 1.0;
    // Three decimals where they give T to a part in 2000; else the digits
    // that tell a small T from 0.
    char fixed[64];
    std::snprintf(fixed, sizeof fixed, "%9.3f", t);
    const bool shown = std::fabs(std::strtod(fixed, nullptr) - t) <= 5e-4 * t;
    std::fprintf(out, shown ? "%9.3f %18.6f %10.6f\n" : "%9.3e %18.6f %10.6f\n", t, q,
                 std::log10(q));
  }
}

}  // namespace app
