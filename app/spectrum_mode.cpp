#include "app/spectrum_mode.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "rotor/elements.h"
#include "rotor/error.h"
#include "rotor/units.h"

namespace app {
namespace {

// The sum of the atoms' mass numbers; an atom whose mass names no nuclide
// (from an extended-XYZ masses column) counts as its mass rounded.
std::int64_t mass_number(const Frame& f) {
  std::int64_t sum = 0;
  for (std::int32_t k = 0; k < f.natoms; ++k) {
    const std::optional<rotor::Nuclide> nuclide = rotor::nuclide_of_mass(f.masses[k]);
    sum += nuclide ? nuclide->a : std::llround(f.masses[k]);
  }
  return sum;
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
                             const rotor::GeometrySettings& geometry) {
  // The catalog's TAG field holds seven columns.
  constexpr std::int64_t largest_mass_number = 9999;
  const std::int64_t a = mass_number(f);
  if (a > largest_mass_number) {
    throw rotor::Error("a molecule of mass number " + std::to_string(a) +
                       " has no catalog tag, which holds at most 9999");
  }
  double mhz[3];
  frame_constants(f, mhz);
  rotor::convert_rotc(mhz, mhz, rotor::Unit::mhz);
  SpectrumResult result;
  result.linear = std::isinf(mhz[0]);
  rotor::SpectrumOptions options = given;
  const rotor::GeometrySettings settings = frame_geometry(f, geometry);
  rotor::apply_geometry(f.masses, f.coords, f.natoms, settings, true, options);
  std::copy(options.dipole, options.dipole + 3, result.dipole);
  result.source = settings.dipole;
  result.from_title = settings.dipole != geometry.dipole;
  rotor::SpectrumEnd end;
  result.lines = rotor::rigid_rotor_spectrum(mhz, options, &end);
  result.end = end;
  const auto tag = static_cast<std::int32_t>(1000 * a);
  result.used = options;
  std::copy(mhz, mhz + 3, result.mhz);
  result.jmax = end.jmax;
  result.tag = tag;
  result.strongest = -INFINITY;
  double highest = 0;
  for (const rotor::SpectralLine& line : result.lines) {
    result.strongest = std::max(result.strongest, line.lgint);
    highest = std::max(highest, line.frequency);
  }
  // With no --range, just past the highest line, so the limit keeps them all.
  result.range_high_ghz = given.high < 1e300 ? options.high / 1000 : highest / 1000 + 1e-3;
  if (!result.lines.empty()) {
    result.q = rotor::partition_function(mhz, options.temperature, options.threads, options.pool,
                                         options.interrupt, options.weights);
  }
  return result;
}

void print_catalog(const SpectrumResult& result, std::FILE* out) {
  // A list that ends among strong lines is not the spectrum: say so, once.
  const std::string warning = rotor::strong_edge_warning(result.used, result.end);
  if (!warning.empty()) {
    std::fprintf(stderr, "rotconst: %s\n", warning.c_str());
  }
  for (const rotor::SpectralLine& line : result.lines) {
    std::fputs(rotor::catalog_line(line, result.tag, result.linear).c_str(), out);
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
  rotor::apply_geometry(f.masses, f.coords, f.natoms, geometry, false, options);
  for (const double t : temperatures) {
    // An atom does not rotate: its one level is all of Q.
    const double q = std::isfinite(mhz[1])
                         ? rotor::partition_function(mhz, t, options.threads, options.pool,
                                                     options.interrupt, options.weights)
                         : 1.0;
    std::fprintf(out, "%9.3f %18.6f %10.6f\n", t, q, std::log10(q));
  }
}

}  // namespace app
