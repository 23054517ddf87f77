#include "app/ensemble_mode.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/geometry.h"
#include "app/modes.h"
#include "app/plot.h"
#include "rotor/catalog.h"
#include "rotor/conformers.h"
#include "rotor/error.h"
#include "rotor/molecule_spectrum.h"
#include "rotor/read_frames.h"
#include "rotor/spectrum.h"
#include "rotor/worker_pool.h"

namespace app {
namespace {

// A kept conformer: its rank from 1 in energy, and its population as a
// fraction.
struct Kept {
  std::int32_t rank;
  double population;
  double delta_energy;  // kJ/mol
};

// A line of the ensemble, with what its catalog line needs.
struct EnsembleLine {
  rotor::SpectralLine line;
  std::int32_t rank;
  std::int64_t divisor;
  bool linear;
};

// The lines of one conformer, weighted by its population; its notes and
// warnings on stderr, named by its rank.
class ConformerSink : public rotor::LineSink {
 public:
  ConformerSink(Kept kept, std::vector<EnsembleLine>& lines) : kept_(kept), lines_(lines) {}

  void list(const rotor::MoleculeSpectrum& m) override {
    if (!m.dipole_note.empty()) {
      std::fprintf(stderr, "rotconst: conformer %d: %s\n", kept_.rank, m.dipole_note.c_str());
    }
    for (const std::string& warning : m.warnings) {
      std::fprintf(stderr, "rotconst: conformer %d: %s\n", kept_.rank, warning.c_str());
    }
    tag = m.tag;
    divisor_ = m.divisor;
    linear_ = m.linear;
  }

  void line(const rotor::SpectralLine& line) override {
    EnsembleLine l{line, kept_.rank, divisor_, linear_};
    l.line.lgint += std::log10(kept_.population);
    lines_.push_back(l);
  }

  std::int32_t tag = 0;

 private:
  Kept kept_;
  std::vector<EnsembleLine>& lines_;
  std::int64_t divisor_ = 1;
  bool linear_ = false;
};

// The unique conformers within the window, by the frame each was first
// found in (from 0); those ranked past the catalog's last quantum number
// are left out, and said so once.
std::map<std::int64_t, Kept> kept_conformers(const Options& options, rotor::WorkerPool& pool) {
  rotor::ConformerRecords records;
  rotor::FrameOptions frames;
  frames.natoms = options.natoms;
  frames.all_frames = true;
  frames.threads = options.threads;
  frames.pool = &pool;
  frames.title_energy = true;
  frames.format = options.format;
  frames.file_masses = options.qc_masses;
  read_input(options, frames, [&records](const Frame& f, std::FILE*) { records.add(f); });
  rotor::ConformerSettings settings = options.conformers;
  settings.temperature = options.spectrum.temperature;
  const std::vector<rotor::Conformer> rows = rotor::conformer_table(records.take(), settings);
  if (rows.empty() || !rows.front().population) {
    throw rotor::Error("--spectrum -a weighs each conformer by its population: frame " +
                       std::to_string(rows.empty() ? 1 : rows.front().frame) +
                       " has no energy in its title");
  }
  std::map<std::int64_t, Kept> kept;
  for (std::size_t k = 0; k < rows.size() && k < rotor::catalog_j_max; ++k) {
    kept[rows[k].frame - 1] = {static_cast<std::int32_t>(k + 1), *rows[k].population / 100.0,
                               rows[k].delta_energy.value_or(0.0)};
  }
  if (rows.size() > static_cast<std::size_t>(rotor::catalog_j_max)) {
    std::fprintf(stderr,
                 "rotconst: %zu conformers ranked past %d, the last the catalog's quantum "
                 "numbers hold, are left out, the first of them frame %" PRId64 "\n",
                 rows.size() - static_cast<std::size_t>(rotor::catalog_j_max), rotor::catalog_j_max,
                 rows[static_cast<std::size_t>(rotor::catalog_j_max)].frame);
  }
  return kept;
}

// --plot's picture: a colour for each conformer, named by its rank, its
// energy and its population.
void draw_ensemble(const Options& options, const std::map<std::int64_t, Kept>& kept,
                   const std::vector<EnsembleLine>& lines) {
  Picture picture;
  picture.name = options.file;
  char settings[128];
  std::snprintf(settings, sizeof settings, ", %g K, %zu conformers", options.spectrum.temperature,
                kept.size());
  picture.settings = settings;
  picture.log_scale = options.plot_log;
  if (options.range_given) {
    picture.low = options.spectrum.low;
    picture.high = options.spectrum.high;
  }
  std::vector<const Kept*> by_rank(kept.size());
  for (const auto& [frame, k] : kept) {
    by_rank[static_cast<std::size_t>(k.rank - 1)] = &k;
  }
  for (const Kept* k : by_rank) {
    char name[96];
    std::snprintf(name, sizeof name, "%d: %.2f kJ/mol, %.1f %%", k->rank, k->delta_energy,
                  100.0 * k->population);
    picture.series_names.emplace_back(name);
  }
  std::vector<rotor::SpectralLine> drawn;
  for (const EnsembleLine& l : lines) {
    drawn.push_back(l.line);
    picture.series.push_back(l.rank - 1);
    picture.linear = l.linear;
  }
  write_spectrum_svg(options.plot, drawn, picture);
}

}  // namespace

int run_ensemble_spectrum(const Options& options) {
  rotor::WorkerPool pool;
  const std::map<std::int64_t, Kept> kept = kept_conformers(options, pool);
  std::vector<EnsembleLine> lines;
  std::int32_t tag = 0;
  rotor::SpectrumOptions settings = options.spectrum;
  settings.threads = rotor::thread_count(options.threads, rotor::threads_all);
  settings.pool = &pool;
  rotor::ListSettings list;
  list.range_given = options.range_given;
  rotor::FrameOptions frames;
  frames.natoms = options.natoms;
  frames.all_frames = true;
  frames.threads = 1;  // the lists of the frames take the pool
  frames.format = options.format;
  frames.file_masses = options.qc_masses;
  frames.title_dipole = options.geometry.dipole == rotor::DipoleSource::symmetry;
  read_input(options, frames, [&](const Frame& f, std::FILE*) {
    const auto it = kept.find(f.index);
    if (it == kept.end()) {
      return;
    }
    ConformerSink sink(it->second, lines);
    rotor::molecule_spectrum(f, options.geometry, settings, list, sink);
    tag = sink.tag;
  });
  std::stable_sort(lines.begin(), lines.end(), [](const EnsembleLine& a, const EnsembleLine& b) {
    return a.line.frequency != b.line.frequency ? a.line.frequency < b.line.frequency
                                                : a.rank < b.rank;
  });
  double strongest = -INFINITY;
  for (const EnsembleLine& l : lines) {
    strongest = std::max(strongest, l.line.lgint);
  }
  std::erase_if(lines, [&](const EnsembleLine& l) {
    return l.line.lgint < strongest - rotor::list_dynamic_range;
  });
  for (const EnsembleLine& l : lines) {
    std::fputs(rotor::catalog_line(l.line, tag, l.linear, l.divisor, l.rank).c_str(), stdout);
  }
  const int status = flush_stdout();
  if (status != 0 || options.plot.empty()) {
    return status;
  }
  // The picture comes after the list, which stays written if it fails.
  draw_ensemble(options, kept, lines);
  return 0;
}

}  // namespace app
