// The spectrum of a molecule, from its atoms to the lines handed to the
// caller: constants, the geometry's settings, the list, and the list fitted
// to a catalog.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "rotor/catalog.h"
#include "rotor/error.h"
#include "rotor/molecule.h"
#include "rotor/molecule_spectrum.h"
#include "rotor/rotor_type.h"
#include "rotor/spectroscopy/line_output.h"
#include "rotor/spectrum.h"
#include "rotor/units.h"

namespace rotor {
namespace {

// The constants in MHz, as the program computes them for a frame: the
// sums on one thread, which give the same bits as on any.
void constants_mhz(const Frame& frame, double* mhz) {
  rotational_constants(frame, mhz);
  convert_rotc(mhz, mhz, Unit::mhz);
}

// A frame of no atoms with constants given: no geometry at all.
bool no_geometry(const Frame& frame, const GeometrySettings& geometry) {
  return geometry.constants && frame.natoms == 0;
}

// The constants given in place of the geometry's, `mhz`, which are those of
// the molecule whose symmetry, weights and axes the list takes.
void take_given(const GeometrySettings& geometry, bool with_geometry, double* mhz) {
  const std::array<double, 3>& given = *geometry.constants;
  check_constants(given.data());
  if (std::isinf(given[0]) && given[1] != given[2]) {
    throw Error("a linear molecule's constants are A inf and B = C");
  }
  if (with_geometry && std::isinf(given[0]) != std::isinf(mhz[0])) {
    throw Error(std::isinf(given[0])
                    ? "the constants given are a linear molecule's, and the geometry is not linear"
                    : "the geometry is linear, and the constants given are not a linear "
                      "molecule's (A inf)");
  }
  std::copy(given.begin(), given.end(), mhz);
}

// The settings of a list of constants alone: every level weighs 1, and the
// dipole is the one given.
void without_geometry(const GeometrySettings& geometry, SpectrumOptions& used, double* mhz) {
  if (geometry.dipole != DipoleSource::given) {
    throw Error("a list of constants without a geometry needs the dipole along a, b and c");
  }
  used.weights = LevelWeights();
  take_given(geometry, false, mhz);
}

// Why a catalog's list has no line, when neither the dipole nor the spin
// statistics already said so.
std::string empty_reason(std::int32_t natoms, const MoleculeSpectrum& r,
                         const SpectrumOptions& given, bool range_given) {
  if (natoms == 1) {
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
  if (!r.linear && classify_rotor(r.mhz) == RotorType::spherical_top) {
    return "no line: a spherical top has no dipole along which a line can occur";
  }
  if (r.gup_left_out > 0) {
    return "no line: every line is left out, its GUP too large for the catalog's field";
  }
  const std::vector<std::string> wide = left_out_warnings(r.end);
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
// Returns the largest GUP a line handed out may have.
std::int64_t fit_gup(const detail::SortedList& list, const SpectrumOptions& used,
                     MoleculeSpectrum& r) {
  detail::LineCounts counts = detail::count_lines(list, detail::any_gup, used.threads, used.pool);
  std::int64_t limit = detail::any_gup;
  if (counts.largest_gup > catalog_gup_max) {
    r.divisor = r.used.weights.common_divisor();
    // gup / divisor <= catalog_gup_max, in whole numbers.
    limit = (catalog_gup_max + 1) * r.divisor - 1;
    counts = detail::count_lines(list, limit, used.threads, used.pool);
    r.gup_left_out = counts.over;
    r.gup_left_out_from = counts.over_from;
  }
  r.lines = counts.lines;
  r.strongest = counts.strongest;
  return limit;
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

// The notes and warnings of a list, in the order the program says them.
void say(MoleculeSpectrum& r) {
  char text[256];
  if (r.source == DipoleSource::symmetry) {
    std::snprintf(text, sizeof text,
                  "no dipole given: %g D along %s (the axes the symmetry allows); intensities "
                  "scale with \u03bc\u00b2",
                  default_dipole, axes_of(r.dipole).c_str());
    r.dipole_note = text;
  }
  if (r.divisor > 1) {
    std::snprintf(text, sizeof text,
                  "spin weights divided by %lld, and Q with them, so that GUP fits the catalog's "
                  "field",
                  static_cast<long long>(r.divisor));
    r.warnings.emplace_back(text);
  }
  if (r.gup_left_out > 0) {
    std::snprintf(text, sizeof text,
                  "%lld line%s left out: GUP of %lld or more, from J = %d on, does not fit the "
                  "catalog's field",
                  static_cast<long long>(r.gup_left_out), r.gup_left_out == 1 ? "" : "s",
                  static_cast<long long>(catalog_gup_max + 1),
                  static_cast<int>(r.gup_left_out_from));
    r.warnings.emplace_back(text);
  }
  for (std::string& warning : end_warnings(r.used, r.end)) {
    r.warnings.push_back(std::move(warning));
  }
}

// The list of the molecule's geometry: its constants, the settings the
// geometry gives, shown to the sink, then the lines.
std::unique_ptr<detail::SortedList> make_list(const Frame& frame, const GeometrySettings& geometry,
                                              LineSink& sink, MoleculeSpectrum& r) {
  if (no_geometry(frame, geometry)) {
    without_geometry(geometry, r.used, r.mhz);
    r.linear = std::isinf(r.mhz[0]);
    std::copy(r.used.dipole, r.used.dipole + 3, r.dipole);
    sink.molecule(r);
    std::unique_ptr<detail::SortedList> list = detail::checked_list(r.mhz, r.used, r.end);
    r.q = r.end.q;
    return list;
  }
  constants_mhz(frame, r.mhz);
  // The input's own dipole stands in for one the symmetry would choose.
  GeometrySettings settings = geometry;
  if (settings.dipole == DipoleSource::symmetry && frame.dipole) {
    settings.dipole = DipoleSource::input_axes;
    std::copy(frame.dipole->begin(), frame.dipole->end(), settings.dipole_xyz);
  }
  r.geometry = apply_geometry(frame, settings, DipoleUse::lines, r.used, r.mhz);
  if (geometry.constants) {
    take_given(geometry, true, r.mhz);
  }
  r.linear = std::isinf(r.mhz[0]);
  std::copy(r.used.dipole, r.used.dipole + 3, r.dipole);
  r.source = settings.dipole;
  r.from_input = settings.dipole != geometry.dipole;
  sink.molecule(r);
  std::unique_ptr<detail::SortedList> list = detail::checked_list(r.mhz, r.used, r.end);
  r.q = r.end.q;
  return list;
}

}  // namespace

MoleculeSpectrum molecule_spectrum(const Frame& frame, const GeometrySettings& geometry,
                                   const SpectrumOptions& options, const ListSettings& list,
                                   LineSink& sink) {
  MoleculeSpectrum r;
  const std::int64_t a = mass_number(frame.masses.data(), frame.natoms);
  r.tag = list.catalog || a <= catalog_mass_number_max ? catalog_tag(a) : 0;
  r.used = options;
  const std::unique_ptr<detail::SortedList> made = make_list(frame, geometry, sink, r);
  std::int64_t gup_limit = detail::any_gup;
  if (list.catalog) {
    gup_limit = fit_gup(*made, r.used, r);
    if (r.lines == 0) {
      throw Error(empty_reason(frame.natoms, r, options, list.range_given));
    }
  } else {
    const detail::LineCounts counts =
        detail::count_lines(*made, detail::any_gup, r.used.threads, r.used.pool);
    r.lines = counts.lines;
    r.strongest = counts.strongest;
  }
  say(r);
  sink.list(r);
  detail::hand_out(*made, gup_limit, sink, r.used.threads, r.used.pool);
  return r;
}

std::vector<double> molecule_partition(const Frame& frame, const GeometrySettings& geometry,
                                       const SpectrumOptions& options,
                                       const std::vector<double>& temperatures) {
  for (const double t : temperatures) {
    if (!(std::isfinite(t) && t > 0.0)) {
      throw Error(spectrum_fault_text(SpectrumFault::temperature));
    }
  }
  double mhz[3];
  SpectrumOptions used = options;
  if (no_geometry(frame, geometry)) {
    used.weights = LevelWeights();
    take_given(geometry, false, mhz);
  } else {
    constants_mhz(frame, mhz);
    apply_geometry(frame, geometry, DipoleUse::weights_only, used, mhz);
    if (geometry.constants) {
      take_given(geometry, true, mhz);
    }
  }
  std::vector<double> q;
  for (const double t : temperatures) {
    // An atom does not rotate: its one level is all of Q.
    q.push_back(std::isfinite(mhz[1]) ? partition_function(mhz, t, used.threads, used.pool,
                                                           used.interrupt, used.weights)
                                      : 1.0);
  }
  return q;
}

}  // namespace rotor
