#include "app/conformers_mode.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "app/geometry.h"
#include "app/modes.h"
#include "rotor/conformers.h"
#include "rotor/read_frames.h"
#include "rotor/units.h"
#include "rotor/worker_pool.h"

namespace app {
namespace {

// The widths of the columns, which the header's names share.
constexpr int frame_width = 7;
constexpr int energy_width = 12;
constexpr int population_width = 11;
constexpr int constant_width = 15;
constexpr int kappa_width = 10;
constexpr int dipole_width = 9;
constexpr int count_width = 6;
constexpr int match_width = 11;

// A value with six decimals, or "-" when there is none.
void put_fixed(std::optional<double> value, int width, std::FILE* out) {
  if (value) {
    std::fprintf(out, " %*.6f", width, *value);
  } else {
    std::fprintf(out, " %*s", width, "-");
  }
}

void put_header(bool matched, std::FILE* out) {
  std::fprintf(out, "%*s %*s %*s", frame_width, "frame", energy_width, "dE_kJmol", population_width,
               "pop_pct");
  for (const char* name : {"A", "B", "C"}) {
    std::fprintf(out, " %*s", constant_width, name);
  }
  std::fprintf(out, " %*s", kappa_width, "kappa");
  for (const char* name : {"mu_a", "mu_b", "mu_c"}) {
    std::fprintf(out, " %*s", dipole_width, name);
  }
  std::fprintf(out, " %*s", count_width, "dups");
  if (matched) {
    std::fprintf(out, " %*s %*s", match_width, "rms_pct", match_width, "scaled_pct");
  }
  std::fputc('\n', out);
}

void put_row(const rotor::Conformer& row, rotor::Unit unit, bool matched, std::FILE* out) {
  std::fprintf(out, "%*" PRId64, frame_width, row.frame);
  put_fixed(row.delta_energy, energy_width, out);
  put_fixed(row.population, population_width, out);
  double constants[3];
  rotor::convert_rotc(row.constants.data(), constants, unit);
  for (const double x : constants) {
    std::fprintf(out, " %#*.9g", constant_width, x);
  }
  std::fprintf(out, " %*.6f", kappa_width, row.kappa);
  for (int g = 0; g < 3; ++g) {
    put_fixed(row.dipole ? std::optional<double>((*row.dipole)[g]) : std::nullopt, dipole_width,
              out);
  }
  std::fprintf(out, " %*" PRId64, count_width, row.duplicates);
  if (matched) {
    put_fixed(row.rms_pct, match_width, out);
    put_fixed(row.scaled_pct, match_width, out);
  }
  std::fputc('\n', out);
}

// Stderr names the best conformer by scaled_pct, and how far behind the
// next best is: scaled_pct takes out the bias that computed constants
// share, which rms_pct, the order of the table, keeps.
void tell_best(const std::vector<rotor::Conformer>& rows) {
  const rotor::Conformer* best = nullptr;
  const rotor::Conformer* second = nullptr;
  for (const rotor::Conformer& row : rows) {
    if (std::isnan(*row.scaled_pct)) {
      continue;
    }
    if (best == nullptr || *row.scaled_pct < *best->scaled_pct) {
      second = best;
      best = &row;
    } else if (second == nullptr || *row.scaled_pct < *second->scaled_pct) {
      second = &row;
    }
  }
  if (best == nullptr) {
    std::fputs("rotconst: no conformer has a scaled_pct to match by\n", stderr);
    return;
  }
  std::fprintf(stderr, "rotconst: best by scaled_pct: frame %" PRId64 " (%.6f %%)", best->frame,
               *best->scaled_pct);
  if (second == nullptr) {
    std::fputs(", the only conformer\n", stderr);
    return;
  }
  std::fprintf(stderr,
               "; the second, frame %" PRId64 " (%.6f %%), is worse by %.6f percentage points\n",
               second->frame, *second->scaled_pct, *second->scaled_pct - *best->scaled_pct);
}

}  // namespace

int run_conformers(const Options& options) {
  rotor::WorkerPool pool;
  rotor::ConformerRecords records;
  rotor::FrameOptions frames;
  frames.natoms = options.natoms;
  frames.ndim = ndim;
  frames.all_frames = true;
  frames.threads = options.threads;
  frames.pool = &pool;
  frames.title_energy = true;
  frames.title_dipole = true;
  // A quantum-chemistry output gives its energy and dipole itself.
  frames.format = options.format;
  frames.file_masses = options.qc_masses;
  // Each frame leaves a record of a few numbers, made on the thread that
  // parsed it; nothing is written until every frame is read.
  read_input(options, frames, [&records](const Frame& f, std::FILE*) { records.add(f); });
  rotor::ConformerSettings settings = options.conformers;
  if (options.temperature_given) {
    settings.temperature = options.spectrum.temperature;
  }
  const std::vector<rotor::Conformer> rows = rotor::conformer_table(records.take(), settings);
  const bool populated = !rows.empty() && rows.front().population.has_value();
  if (populated && !options.temperature_given) {
    std::fprintf(stderr, "rotconst: populations at %g K, the default of --conformers\n",
                 rotor::default_conformer_temperature);
  }
  const bool matched = settings.match.has_value();
  put_header(matched, stdout);
  for (const rotor::Conformer& row : rows) {
    put_row(row, options.unit, matched, stdout);
  }
  const int status = flush_stdout();
  if (status == 0 && matched) {
    tell_best(rows);
  }
  return status;
}

}  // namespace app
