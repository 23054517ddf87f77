#include "app/ensemble_mode.h"

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "app/modes.h"
#include "app/plot.h"
#include "app/process_pool.h"
#include "rotor/catalog.h"
#include "rotor/ensemble_spectrum.h"
#include "rotor/worker_pool.h"

namespace app {
namespace {

// Each conformer's notes and warnings, named by its rank.
void say(std::int32_t rank, const rotor::MoleculeSpectrum& m) {
  if (!m.dipole_note.empty()) {
    std::fprintf(stderr, "rotconst: conformer %d: %s\n", rank, m.dipole_note.c_str());
  }
  for (const std::string& warning : m.warnings) {
    std::fprintf(stderr, "rotconst: conformer %d: %s\n", rank, warning.c_str());
  }
}

// --plot's picture: a colour for each conformer, named by its rank, its
// energy and its population.
void draw_ensemble(const Options& options, const rotor::EnsembleSpectrum& e) {
  Picture picture;
  picture.name = options.file;
  char settings[128];
  std::snprintf(settings, sizeof settings, ", %g K, %zu conformers", options.spectrum.temperature,
                e.conformers.size());
  picture.settings = settings;
  picture.log_scale = options.plot_log;
  if (options.range_given) {
    picture.low = options.spectrum.low;
    picture.high = options.spectrum.high;
  }
  for (const rotor::EnsembleConformer& c : e.conformers) {
    char name[96];
    std::snprintf(name, sizeof name, "%d: %.2f kJ/mol, %.1f %%", c.rank, c.delta_energy,
                  100.0 * c.population);
    picture.series_names.emplace_back(name);
  }
  std::vector<rotor::SpectralLine> drawn;
  for (const rotor::EnsembleLine& l : e.lines) {
    drawn.push_back(l.line);
    picture.series.push_back(l.rank - 1);
    picture.linear = l.linear;
  }
  write_spectrum_svg(options.plot, drawn, picture);
}

}  // namespace

int run_ensemble_spectrum(const Options& options) {
  rotor::WorkerPool& pool = process_pool();
  rotor::FrameOptions frames;
  frames.natoms = options.natoms;
  frames.threads = options.threads;
  frames.pool = &pool;
  frames.format = options.format;
  frames.file_masses = options.qc_masses;
  rotor::ConformerSettings settings = options.conformers;
  settings.temperature = options.spectrum.temperature;
  rotor::SpectrumOptions spectrum = options.spectrum;
  spectrum.threads = rotor::thread_count(options.threads, rotor::threads_all);
  spectrum.pool = &pool;
  rotor::ListSettings list;
  list.range_given = options.range_given;
  const rotor::EnsembleSpectrum e = rotor::ensemble_spectrum(options.file, frames, settings,
                                                             options.geometry, spectrum, list, say);
  if (e.left_out > 0) {
    std::fprintf(stderr,
                 "rotconst: %" PRId64
                 " conformers ranked past %d, the last the catalog's quantum "
                 "numbers hold, are left out, the first of them frame %" PRId64 "\n",
                 e.left_out, rotor::catalog_j_max, e.first_left_out);
  }
  for (const rotor::EnsembleLine& l : e.lines) {
    std::fputs(rotor::catalog_line(l.line, e.tag, l.linear, l.divisor, l.rank).c_str(), stdout);
  }
  const int status = flush_stdout();
  if (status != 0 || options.plot.empty()) {
    return status;
  }
  // The picture comes after the list, which stays written if it fails.
  draw_ensemble(options, e);
  return 0;
}

}  // namespace app
