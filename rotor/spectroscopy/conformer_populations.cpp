#include "rotor/spectroscopy/conformer_populations.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "rotor/units.h"

namespace rotor::detail {
namespace {

// dE from the lowest, the window, and the populations over what is left.
void populate(std::vector<Conformer>& rows, const ConformerSettings& s) {
  if (rows.empty() || !rows.front().energy) {
    return;
  }
  const double lowest = *rows.front().energy;  // the rows are in ascending energy
  for (Conformer& row : rows) {
    row.delta_energy = (*row.energy - lowest) * kj_per_mol_per_hartree;
  }
  if (s.energy_window) {
    std::erase_if(rows, [&](const Conformer& row) { return *row.delta_energy > *s.energy_window; });
  }
  // kJ/mol over RT in kJ/mol.
  const double rt = gas_constant * s.temperature / 1000.0;
  double sum = 0.0;
  for (Conformer& row : rows) {
    row.population = std::exp(-*row.delta_energy / rt);
    sum += *row.population;
  }
  for (Conformer& row : rows) {
    row.population = *row.population / sum * 100.0;
  }
}

// RMS over A, B and C of s r - 1, in per cent.
double rms_pct(const std::array<double, 3>& r, double scale) {
  double sum = 0.0;
  for (const double x : r) {
    sum += (scale * x - 1.0) * (scale * x - 1.0);
  }
  return 100.0 * std::sqrt(sum / 3.0);
}

void match(std::vector<Conformer>& rows, const std::array<double, 3>& measured) {
  for (Conformer& row : rows) {
    std::array<double, 3> r{};
    for (int g = 0; g < 3; ++g) {
      r[g] = row.constants[g] * 1000.0 / measured[g];  // GHz to MHz
    }
    const double sum = r[0] + r[1] + r[2];
    const double squares = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
    row.rms_pct = rms_pct(r, 1.0);
    row.scaled_pct = rms_pct(r, sum / squares);
  }
  // A deviation that is not a number (a linear molecule's A) goes last.
  const auto key = [](const Conformer& row) {
    return std::isnan(*row.rms_pct) ? std::numeric_limits<double>::infinity() : *row.rms_pct;
  };
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const Conformer& x, const Conformer& y) { return key(x) < key(y); });
}

}  // namespace

void finish_conformers(std::vector<Conformer>& rows, const ConformerSettings& settings) {
  populate(rows, settings);
  if (settings.match) {
    match(rows, *settings.match);
  }
}

}  // namespace rotor::detail
