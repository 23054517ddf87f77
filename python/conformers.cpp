#include "python/conformers.h"

#include <pybind11/numpy.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "python/arguments.h"
#include "python/errors.h"
#include "rotor/conformers.h"
#include "rotor/read_frames.h"
#include "rotor/units.h"

namespace rotconst_python {
namespace {

constexpr double unknown = std::numeric_limits<double>::quiet_NaN();

double value_or_nan(const std::optional<double>& value) {
  return value.value_or(unknown);
}

template <typename T, typename Get>
py::array_t<T> column(const std::vector<rotor::Conformer>& rows, Get get) {
  py::array_t<T> out(static_cast<py::ssize_t>(rows.size()));
  auto view = out.template mutable_unchecked<1>();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    view(static_cast<py::ssize_t>(i)) = get(rows[i]);
  }
  return out;
}

}  // namespace

rotor::ConformerSettings settings_of(double temperature, double same_constants, double same_energy,
                                     const py::object& energy_window, const py::object& match) {
  rotor::ConformerSettings s;
  s.temperature = temperature;
  s.same_constants = same_constants;
  s.same_energy = same_energy;
  if (!energy_window.is_none()) {
    s.energy_window = energy_window.cast<double>();
  }
  if (!match.is_none()) {
    const auto measured = real_array(match, "match must be three positive numbers A, B, C in MHz");
    if (measured.ndim() != 1 || measured.size() != 3) {
      throw py::value_error("match must be three positive numbers A, B, C in MHz");
    }
    s.match = std::array<double, 3>{measured.at(0), measured.at(1), measured.at(2)};
  }
  return s;
}

py::dict conformers(const py::object& path, const std::string& unit, double temperature,
                    double same_constants, double same_energy, const py::object& energy_window,
                    const py::object& match) {
  const rotor::Unit u = unit_of(unit);
  const std::string file = path_of(path);
  const rotor::ConformerSettings settings =
      settings_of(temperature, same_constants, same_energy, energy_window, match);
  rotor::FrameOptions options;
  options.threads = rotor::threads_default;
  options.interrupt = signal_check();
  std::vector<rotor::Conformer> rows;
  {
    py::gil_scoped_release unlocked;
    rows = rotor::read_conformers(file, options, settings);
  }
  py::dict table;
  table["frame"] = column<std::int64_t>(rows, [](const rotor::Conformer& r) { return r.frame; });
  table["dE_kJmol"] =
      column<double>(rows, [](const rotor::Conformer& r) { return value_or_nan(r.delta_energy); });
  table["pop_pct"] =
      column<double>(rows, [](const rotor::Conformer& r) { return value_or_nan(r.population); });
  const char* constant_names[] = {"A", "B", "C"};
  for (int g = 0; g < 3; ++g) {
    table[constant_names[g]] = column<double>(rows, [&](const rotor::Conformer& r) {
      double converted[3];
      rotor::convert_rotc(r.constants.data(), converted, u);
      return converted[g];
    });
  }
  table["kappa"] = column<double>(rows, [](const rotor::Conformer& r) { return r.kappa; });
  const char* dipole_names[] = {"mu_a", "mu_b", "mu_c"};
  for (int g = 0; g < 3; ++g) {
    table[dipole_names[g]] = column<double>(
        rows, [&](const rotor::Conformer& r) { return r.dipole ? (*r.dipole)[g] : unknown; });
  }
  table["dups"] =
      column<std::int64_t>(rows, [](const rotor::Conformer& r) { return r.duplicates; });
  if (settings.match) {
    table["rms_pct"] =
        column<double>(rows, [](const rotor::Conformer& r) { return value_or_nan(r.rms_pct); });
    table["scaled_pct"] =
        column<double>(rows, [](const rotor::Conformer& r) { return value_or_nan(r.scaled_pct); });
  }
  return table;
}

}  // namespace rotconst_python
