#include "rotor/conformers.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <limits>
#include <numeric>
#include <string>
#include <utility>

#include "rotor/error.h"
#include "rotor/inertia.h"
#include "rotor/molecule.h"
#include "rotor/rotor_type.h"
#include "rotor/units.h"

namespace rotor {
namespace {

// The reach of the cells looked in is widened by this fraction, so that
// rounding in the logarithms drops no match; each candidate is then held to
// the rule exactly.
constexpr double window_slack = 1e-12;

void check_settings(const ConformerSettings& s) {
  if (!(s.same_constants >= 0.0 && s.same_constants < 1.0)) {
    throw Error("the relative tolerance of the constants must be from 0 to below 1, got " +
                std::to_string(s.same_constants));
  }
  if (!(s.same_energy >= 0.0) || !std::isfinite(s.same_energy)) {
    throw Error("the energy tolerance must be a finite number of kJ/mol, 0 or more");
  }
  if (s.energy_window && (!(*s.energy_window >= 0.0) || !std::isfinite(*s.energy_window))) {
    throw Error("the energy window must be a finite number of kJ/mol, 0 or more");
  }
  if (!(s.temperature > 0.0) || !std::isfinite(s.temperature)) {
    throw Error("the temperature must be a finite number of K above 0");
  }
  if (s.match) {
    for (const double m : *s.match) {
      if (!(m > 0.0) || !std::isfinite(m)) {
        throw Error("measured constants must be three finite numbers of MHz above 0");
      }
    }
  }
}

// Whether the frames have energies: all of them, or none. Mixed, the first
// in file order without one is named.
bool with_energies(const std::vector<ConformerFrame>& frames, bool needed) {
  const auto lacking = [](const ConformerFrame& f) { return !f.energy; };
  const bool any = std::any_of(frames.begin(), frames.end(),
                               [](const ConformerFrame& f) { return f.energy.has_value(); });
  if (!any && !needed) {
    return false;
  }
  std::int64_t first = std::numeric_limits<std::int64_t>::max();
  for (const ConformerFrame& f : frames) {
    if (lacking(f)) {
      first = std::min(first, f.index);
    }
  }
  if (first != std::numeric_limits<std::int64_t>::max()) {
    throw Error("frame " + std::to_string(first + 1) + " has no energy in its title" +
                (any ? ", while other frames have one" : ", which the energy window needs"));
  }
  return true;
}

bool same_constant(double x1, double x2, double rel) {
  return x1 == x2 || std::fabs(x1 - x2) <= rel * std::max(x1, x2);
}

bool same_conformer(const ConformerFrame& f, const ConformerFrame& kept,
                    const ConformerSettings& s) {
  for (int g = 0; g < 3; ++g) {
    if (!same_constant(f.constants[g], kept.constants[g], s.same_constants)) {
      return false;
    }
  }
  return !f.energy || !kept.energy ||
         std::fabs(*f.energy - *kept.energy) * kj_per_mol_per_hartree <= s.same_energy;
}

// The kept conformers by cells of log A, log B and log C. Two constants
// that match are at most reach = -log(1 - rel) apart in the logarithm; a
// cell is eight times that wide, so what a frame can match lies in one cell
// of each constant, or two, near a border: about two cells to look in on
// average, however many are kept and however close their constants crowd.
// The cells are an open-addressed table, each holding its conformers as a
// chain through next_, so that a look-up touches a slot or two and no node.
class KeptCells {
 public:
  explicit KeptCells(double rel)
      : reach_(-std::log1p(-rel) * (1.0 + window_slack)),
        width_(std::max(8.0 * reach_, smallest_cell)),
        slots_(std::size_t{1} << 10) {}

  // Calls each(rank) for every conformer kept in the cells near `constants`.
  template <typename Each>
  void near(const std::array<double, 3>& constants, Each each) const {
    std::array<std::int64_t, 3> low{};
    std::array<std::int64_t, 3> high{};
    for (int g = 0; g < 3; ++g) {
      const double l = std::log(constants[g]);
      low[g] = cell(l - reach_);
      high[g] = cell(l + reach_);
    }
    // Inclusive ranges, stepped so that the cell of inf ends them too.
    const auto each_of = [](std::int64_t from, std::int64_t to, auto body) {
      for (std::int64_t x = from;; ++x) {
        body(x);
        if (x == to) {
          break;
        }
      }
    };
    each_of(low[0], high[0], [&](std::int64_t a) {
      each_of(low[1], high[1], [&](std::int64_t b) {
        each_of(low[2], high[2], [&](std::int64_t c) {
          const Slot& slot = slots_[find({a, b, c})];
          for (std::size_t rank = slot.head; rank != none; rank = next_[rank]) {
            each(rank);
          }
        });
      });
    });
  }

  // Adds the conformer of rank `rank`, the next one kept.
  void add(const std::array<double, 3>& constants, std::size_t rank) {
    Key key{};
    for (int g = 0; g < 3; ++g) {
      key[g] = cell(std::log(constants[g]));
    }
    if (2 * (used_ + 1) > slots_.size()) {
      grow();
    }
    Slot& slot = slots_[find(key)];
    if (slot.head == none) {
      slot.key = key;
      ++used_;
    }
    next_.push_back(slot.head);
    slot.head = rank;
  }

 private:
  using Key = std::array<std::int64_t, 3>;
  static constexpr std::size_t none = static_cast<std::size_t>(-1);
  struct Slot {
    Key key{};
    std::size_t head = none;  // the last kept in the cell; an empty slot has none
  };

  static std::size_t hash(const Key& k) {
    std::uint64_t h = 0;
    for (const std::int64_t x : k) {
      h = (h ^ static_cast<std::uint64_t>(x)) * 0x9E3779B97F4A7C15ULL;
      h ^= h >> 29;
    }
    return static_cast<std::size_t>(h);
  }

  // The slot of `key`, or the empty one where it would go.
  std::size_t find(const Key& key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash(key) & mask;
    while (slots_[i].head != none && slots_[i].key != key) {
      i = (i + 1) & mask;
    }
    return i;
  }

  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.head != none) {
        slots_[find(slot.key)] = slot;
      }
    }
  }

  // The narrowest cell, for a tolerance of 0: equal constants share a cell,
  // and a logarithm over it stays far within 64 bits.
  static constexpr double smallest_cell = 1e-9;

  // An infinite constant (a zero moment) has a cell of its own.
  std::int64_t cell(double l) const {
    if (!std::isfinite(l)) {
      return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(std::floor(l / width_));
  }

  double reach_;
  double width_;
  std::vector<Slot> slots_;        // a power of two of them, at most half used
  std::size_t used_ = 0;           // slots holding a cell
  std::vector<std::size_t> next_;  // by rank: the one kept before it in its cell
};

// The frames, in the order the rule takes them, each found the same as the
// first conformer kept before it that it matches, or kept itself. Only the
// kept ones whose constants are all near its own are compared with it.
std::vector<Conformer> unique_conformers(std::vector<ConformerFrame>& frames,
                                         const ConformerSettings& s) {
  std::sort(frames.begin(), frames.end(), [](const ConformerFrame& x, const ConformerFrame& y) {
    if (x.energy && y.energy && *x.energy != *y.energy) {
      return *x.energy < *y.energy;
    }
    return x.index < y.index;
  });
  std::vector<std::size_t> kept;  // into frames
  std::vector<Conformer> rows;
  KeptCells cells(s.same_constants);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const ConformerFrame& f = frames[i];
    std::size_t match = kept.size();
    cells.near(f.constants, [&](std::size_t rank) {
      if (rank < match && same_conformer(f, frames[kept[rank]], s)) {
        match = rank;
      }
    });
    if (match < kept.size()) {
      ++rows[match].duplicates;
      continue;
    }
    cells.add(f.constants, kept.size());
    kept.push_back(i);
    Conformer row;
    row.frame = f.index + 1;
    row.energy = f.energy;
    row.constants = f.constants;
    row.kappa = ray_kappa(f.constants.data());
    row.dipole = f.dipole;
    rows.push_back(row);
  }
  return rows;
}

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

ConformerFrame conformer_frame(const Frame& frame, std::int64_t index, int threads,
                               WorkerPool* pool) {
  ConformerFrame f;
  f.index = index;
  f.energy = frame.energy;
  rotational_constants(frame, f.constants.data(), threads, pool);
  if (frame.dipole) {
    double com[3];
    double axes[9];
    principal_frame(frame, com, axes);
    std::array<double, 3> along{};
    for (int g = 0; g < 3; ++g) {
      const double* axis = axes + 3 * g;
      along[g] = std::fabs((*frame.dipole)[0] * axis[0] + (*frame.dipole)[1] * axis[1] +
                           (*frame.dipole)[2] * axis[2]);
    }
    f.dipole = along;
  }
  return f;
}

std::vector<Conformer> conformer_table(std::vector<ConformerFrame> frames,
                                       const ConformerSettings& settings) {
  check_settings(settings);
  if (!with_energies(frames, settings.energy_window.has_value())) {
    for (ConformerFrame& f : frames) {
      f.energy.reset();
    }
  }
  std::vector<Conformer> rows = unique_conformers(frames, settings);
  populate(rows, settings);
  if (settings.match) {
    match(rows, *settings.match);
  }
  return rows;
}

ConformerRecords::ConformerRecords() {
  static std::atomic<std::uint64_t> collectors{0};
  id_ = ++collectors;
}

std::deque<ConformerFrame>& ConformerRecords::own_list() {
  // The list this thread last appended to, and whose it is.
  thread_local std::uint64_t owner = 0;
  thread_local std::deque<ConformerFrame>* list = nullptr;
  if (owner != id_) {
    const std::lock_guard<std::mutex> lock(mutex_);
    list = &lists_.emplace_back();
    owner = id_;
  }
  return *list;
}

void ConformerRecords::add(const FrameView& frame) {
  own_list().push_back(conformer_frame(frame, frame.index, frame.threads, frame.pool));
}

std::vector<ConformerFrame> ConformerRecords::take() {
  const std::lock_guard<std::mutex> lock(mutex_);
  std::size_t count = 0;
  for (const std::deque<ConformerFrame>& list : lists_) {
    count += list.size();
  }
  // Each record moves over as its block is freed, so that the records are
  // held about once, not twice, on the way.
  std::vector<ConformerFrame> all;
  all.reserve(count);
  for (std::deque<ConformerFrame>& list : lists_) {
    while (!list.empty()) {
      all.push_back(list.front());
      list.pop_front();
    }
  }
  return all;
}

std::vector<Conformer> read_conformers(const std::string& path, FrameOptions options,
                                       const ConformerSettings& settings) {
  check_settings(settings);
  options.all_frames = true;
  options.title_energy = true;
  options.title_dipole = true;
  options.symbol_fields = false;
  options.on_block = nullptr;
  ConformerRecords records;
  read_frames(path, options,
              [&records](const FrameView& frame, std::FILE*) { records.add(frame); });
  return conformer_table(records.take(), settings);
}

}  // namespace rotor
