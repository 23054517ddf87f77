#include "rotor/spectroscopy/kept_conformers.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "rotor/rotor_type.h"
#include "rotor/units.h"

namespace rotor::detail {
namespace {

// The reach of the cells looked in is widened by this fraction, so that
// rounding in the logarithms drops no match; each candidate is then held to
// the rule exactly.
constexpr double window_slack = 1e-12;

// The narrowest cell, for a tolerance of 0: equal constants share a cell,
// and the logarithm of any double (-745 to 710) over it, and a reach to
// either side, stays within 32 bits.
constexpr double smallest_cell = 1e-6;

// An infinite constant (a zero moment), or one that is not a number, has a
// cell of its own.
constexpr std::int32_t cell_of_inf = std::numeric_limits<std::int32_t>::max();

constexpr std::size_t first_slots = std::size_t{1} << 10;

std::size_t hash(const std::array<std::int32_t, 3>& k) {
  const std::uint64_t ab =
      static_cast<std::uint32_t>(k[0]) | std::uint64_t{static_cast<std::uint32_t>(k[1])} << 32;
  std::uint64_t h = ab * 0x9E3779B97F4A7C15ULL;
  h ^= h >> 29;
  h = (h ^ static_cast<std::uint32_t>(k[2])) * 0xBF58476D1CE4E5B9ULL;
  h ^= h >> 32;
  return static_cast<std::size_t>(h);
}

bool same_constant(double x1, double x2, double rel) {
  return x1 == x2 || std::fabs(x1 - x2) <= rel * std::max(x1, x2);
}

// Faults in the whole pages within `bytes` at `data`. A hint: where it
// fails, the pages are faulted in as they are first written.
void populate(const void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  constexpr std::uintptr_t page = 4096;
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
  if (end > begin) {
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
  }
#else
  (void)data;
  (void)bytes;
#endif
}

// Faults in the pages of `bytes` at `data` on the pool's threads at once:
// a page first touched costs more than what is written on it (all the
// more in a virtual machine), and the rows of a search of all-different
// frames fill tens of megabytes.
void fault_in(void* data, std::size_t bytes, WorkerPool* pool, int threads) {
  if (pool == nullptr || threads < 2) {
    return;
  }
  const int count = pool->reserve(threads);
  pool->run(count, [&](int t) {
    const auto share = [&](int k) {
      return bytes * static_cast<std::size_t>(k) / static_cast<std::size_t>(count);
    };
    populate(static_cast<char*>(data) + share(t), share(t + 1) - share(t));
  });
}

// Inclusive ranges, from a cell to the next one or to itself.
template <typename Body>
void each_cell(std::int32_t low, bool span, Body body) {
  body(low);
  if (span) {
    body(low + 1);
  }
}

}  // namespace

ConformerCells::ConformerCells(double rel)
    : reach_(-std::log1p(-rel) * (1.0 + window_slack)),
      width_(std::max(8.0 * reach_, smallest_cell)) {}

std::int32_t ConformerCells::cell(double l) const {
  if (!std::isfinite(l)) {
    return cell_of_inf;
  }
  return static_cast<std::int32_t>(std::floor(l / width_));
}

ConformerRecord ConformerCells::record(const ConformerFrame& frame) const {
  ConformerRecord r;
  r.index = frame.index;
  r.has_energy = frame.energy.has_value();
  r.energy = frame.energy.value_or(0.0);
  r.constants = frame.constants;
  r.has_dipole = frame.dipole.has_value();
  if (frame.dipole) {
    r.dipole = *frame.dipole;
  }
  for (int g = 0; g < 3; ++g) {
    const double l = std::log(frame.constants[g]);
    const std::int32_t own = cell(l);
    const std::int32_t low = own == cell_of_inf ? own : cell(l - reach_);
    const std::int32_t high = own == cell_of_inf ? own : cell(l + reach_);
    r.low[g] = low;
    r.span = static_cast<std::uint8_t>(r.span | (high != low ? 1 << g : 0));
    r.own_high = static_cast<std::uint8_t>(r.own_high | (own != low ? 1 << g : 0));
  }
  return r;
}

KeptConformers::KeptConformers(const ConformerSettings& settings, std::size_t most)
    : rel_(settings.same_constants), same_energy_(settings.same_energy), slots_(first_slots) {
  // Room for every record to be kept, which costs no memory until it is
  // used (untouched pages are not the process's), and spares the copies and
  // the fresh pages of arrays grown by doubling.
  kept_.reserve(most);
  found_.reserve(most);
}

// The slot of `key`, or the empty one where it would go.
std::size_t KeptConformers::find(const Key& key) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash(key) & mask;
  while (slots_[i].head != none && !(slots_[i].key[0] == key[0] && slots_[i].key[1] == key[1] &&
                                     slots_[i].key[2] == key[2])) {
    i = (i + 1) & mask;
  }
  return i;
}

void KeptConformers::prefetch(const ConformerRecord& r) const {
  const std::size_t mask = slots_.size() - 1;
  each_cell(r.low[0], (r.span & 1) != 0, [&](std::int32_t a) {
    each_cell(r.low[1], (r.span & 2) != 0, [&](std::int32_t b) {
      each_cell(r.low[2], (r.span & 4) != 0, [&](std::int32_t c) {
        __builtin_prefetch(&slots_[hash({a, b, c}) & mask]);
      });
    });
  });
}

bool KeptConformers::same(const ConformerRecord& r, const Kept& k) const {
  for (int g = 0; g < 3; ++g) {
    if (!same_constant(r.constants[g], k.constants[g], rel_)) {
      return false;
    }
  }
  return !r.has_energy || !k.has_energy ||
         std::fabs(r.energy - k.energy) * kj_per_mol_per_hartree <= same_energy_;
}

void KeptConformers::take(const ConformerRecord& r) {
  // The first kept conformer that matches: the lowest rank over the cells.
  std::uint32_t match = none;
  each_cell(r.low[0], (r.span & 1) != 0, [&](std::int32_t a) {
    each_cell(r.low[1], (r.span & 2) != 0, [&](std::int32_t b) {
      each_cell(r.low[2], (r.span & 4) != 0, [&](std::int32_t c) {
        const Slot& slot = slots_[find({a, b, c})];
        for (std::uint32_t rank = slot.head; rank != none; rank = kept_[rank].next) {
          if (rank < match && same(r, kept_[rank])) {
            match = rank;
          }
        }
      });
    });
  });
  if (match != none) {
    ++kept_[match].duplicates;
    return;
  }
  Key own{};
  for (int g = 0; g < 3; ++g) {
    own[g] = r.low[g] + ((r.own_high >> g) & 1);
  }
  add(own, static_cast<std::uint32_t>(kept_.size()));
  kept_.back().constants = r.constants;
  kept_.back().energy = r.energy;
  kept_.back().has_energy = r.has_energy;
  found_.push_back({r.index, r.dipole, r.has_dipole});
  count_.store(kept_.size(), std::memory_order_relaxed);
}

// Adds the conformer of rank `rank`, the next one kept, to its cell.
void KeptConformers::add(const Key& key, std::uint32_t rank) {
  if (2 * (used_ + 1) > slots_.size()) {
    grow();
  }
  Slot& slot = slots_[find(key)];
  if (slot.head == none) {
    slot.key = key;
    ++used_;
  }
  kept_.emplace_back();
  kept_.back().next = slot.head;
  slot.head = rank;
}

void KeptConformers::grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  for (const Slot& slot : old) {
    if (slot.head != none) {
      slots_[find(slot.key)] = slot;
    }
  }
}

void KeptConformers::fault_in_ranks(std::size_t from, std::size_t to) const {
  to = std::min(to, kept_.capacity());
  if (to > from) {
    populate(kept_.data() + from, (to - from) * sizeof(Kept));
    populate(found_.data() + from, (to - from) * sizeof(Found));
  }
}

std::vector<Conformer> KeptConformers::rows(WorkerPool* pool, int threads) const {
  std::vector<Conformer> rows;
  rows.reserve(kept_.size());
  fault_in(rows.data(), rows.capacity() * sizeof(Conformer), pool, threads);
  for (std::size_t k = 0; k < kept_.size(); ++k) {
    const Kept& kept = kept_[k];
    Conformer& row = rows.emplace_back();
    row.frame = found_[k].index + 1;
    if (kept.has_energy) {
      row.energy = kept.energy;
    }
    row.constants = kept.constants;
    row.kappa = ray_kappa(kept.constants.data());
    if (found_[k].has_dipole) {
      row.dipole = found_[k].dipole;
    }
    row.duplicates = kept.duplicates;
  }
  return rows;
}

}  // namespace rotor::detail
