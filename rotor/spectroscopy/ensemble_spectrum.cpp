/*
 * Builds one line list for a mixture of conformers, reading the same file twice. The first reading
 * finds the distinct conformers and their populations; the second computes the spectrum of each
 * kept conformer's frame, and a sink weighs its lines and appends them to one shared vector. That
 * vector is then sorted by frequency and cut relative to its strongest line.
 */
#include "rotor/ensemble_spectrum.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "rotor/catalog.h"
#include "rotor/error.h"
#include "rotor/spectrum.h"

namespace rotor {
namespace {

// The lines of one conformer, weighted by its population.
class ConformerSink : public LineSink {
 public:
  ConformerSink(const EnsembleConformer& c, std::vector<EnsembleLine>& lines,
                const ConformerList& each)
      : c_(c), lines_(lines), each_(each) {}

  // Has to come before the conformer's lines, as line() copies the divisor and the linear flag
  // stored here into each of them.
  void list(const MoleculeSpectrum& m) override {
    if (each_) {
      each_(c_.rank, m);
    }
    tag = m.tag;
    divisor_ = m.divisor;
    linear_ = m.linear;
  }

  void line(const SpectralLine& line) override {
    EnsembleLine l{line, c_.rank, divisor_, linear_};
    // The intensity is a base-10 logarithm, so the weight is added: a population of 0.25 lowers it
    // by about 0.602.
    l.line.lgint += std::log10(c_.population);
    lines_.push_back(l);
  }

  std::int32_t tag = 0;

 private:
  const EnsembleConformer& c_;
  std::vector<EnsembleLine>& lines_;
  const ConformerList& each_;
  std::int64_t divisor_ = 1;
  bool linear_ = false;
};

// The conformers kept, by rank, and those left out past the last rank.
void keep_conformers(const std::vector<Conformer>& rows, EnsembleSpectrum& out) {
  // Testing the first row is enough, because the collector throws when only some of the frames
  // have an energy.
  if (rows.empty() || !rows.front().population) {
    throw Error("an ensemble's list weighs each conformer by its population: frame " +
                std::to_string(rows.empty() ? 1 : rows.front().frame) +
                " has no energy in its title");
  }
  const auto last = static_cast<std::size_t>(catalog_j_max);
  for (std::size_t k = 0; k < rows.size() && k < last; ++k) {
    // Ranks count from 1 and percent becomes a fraction: a first row with a population of 40 is
    // stored as rank 1 with 0.4.
    out.conformers.push_back({rows[k].frame, static_cast<std::int32_t>(k + 1),
                              *rows[k].population / 100.0, rows[k].delta_energy.value_or(0.0)});
  }
  if (rows.size() > last) {
    out.left_out = static_cast<std::int64_t>(rows.size() - last);
    out.first_left_out = rows[last].frame;
  }
}

}  // namespace

EnsembleSpectrum ensemble_spectrum(const std::string& path, const FrameOptions& frames,
                                   const ConformerSettings& settings,
                                   const GeometrySettings& geometry, const SpectrumOptions& options,
                                   const ListSettings& list, const ConformerList& each) {
  EnsembleSpectrum out;
  keep_conformers(read_conformers(path, frames, settings), out);
  std::map<std::int64_t, const EnsembleConformer*> by_frame;  // from 0
  for (const EnsembleConformer& c : out.conformers) {
    // Rows number frames from 1 and the reader from 0, so frame 5 is found under 4. The pointers
    // lead into out.conformers, which must not grow from here on.
    by_frame[c.frame - 1] = &c;
  }
  FrameOptions second = frames;
  second.all_frames = true;
  second.threads = 1;  // the lists of the frames take the pool
  second.title_dipole = geometry.dipole == DipoleSource::symmetry;
  second.on_block = nullptr;
  // The callback appends to out.lines without a lock, so it relies on frames arriving one at a
  // time.
  read_frames(path, second, [&](const FrameView& f, std::FILE*) {
    const auto it = by_frame.find(f.index);
    if (it != by_frame.end()) {
      ConformerSink sink(*it->second, out.lines, each);
      molecule_spectrum(f, geometry, options, list, sink);
      out.tag = sink.tag;
    }
  });
  std::stable_sort(
      out.lines.begin(), out.lines.end(), [](const EnsembleLine& a, const EnsembleLine& b) {
        return a.line.frequency != b.line.frequency ? a.line.frequency < b.line.frequency
                                                    : a.rank < b.rank;
      });
  double strongest = -INFINITY;
  for (const EnsembleLine& l : out.lines) {
    strongest = std::max(strongest, l.line.lgint);
  }
  // The cut comes after the weighting, so a rare conformer's lines are measured against the
  // strongest of the whole mixture.
  std::erase_if(out.lines, [&](const EnsembleLine& l) {
    return l.line.lgint < strongest - list_dynamic_range;
  });
  return out;
}

}  // namespace rotor
