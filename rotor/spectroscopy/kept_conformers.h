// The rule that finds the unique conformers, over compact records taken in
// its order. Internal to the library.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "rotor/conformers.h"
#include "rotor/worker_pool.h"

namespace rotor::detail {

// A frame's record as the table keeps it in memory and in the scratch file:
// its numbers, and the cells of log A, log B and log C it is looked up in,
// worked out on the thread that made the record so that the one pass of
// the rule at the end does no logarithms.
struct ConformerRecord {
  std::int64_t index = 0;  // the frames from 0, in file order
  double energy = 0.0;     // hartree, with has_energy
  std::array<double, 3> constants{};
  std::array<double, 3> dipole{};  // with has_dipole
  // For each constant, the lowest cell a match can lie in; it can also lie
  // in the next one when bit g of `span` is set. Bit g of `own_high` says
  // the constant itself is in that next cell.
  std::array<std::int32_t, 3> low{};
  std::uint8_t span = 0;
  std::uint8_t own_high = 0;
  bool has_energy = false;
  bool has_dipole = false;
};

// The rule's order: ascending energy, file order on ties and for frames
// without one.
inline bool comes_before(const ConformerRecord& x, const ConformerRecord& y) {
  if (x.has_energy && y.has_energy && x.energy != y.energy) {
    return x.energy < y.energy;
  }
  return x.index < y.index;
}

// The cells of the constants for a tolerance `rel`. Two constants that
// match are at most reach = -log(1 - rel) apart in the logarithm; a cell is
// eight times that wide, so what a frame can match lies in one cell of each
// constant, or two, near a border: about two cells to look in on average,
// however many are kept and however close their constants crowd.
class ConformerCells {
 public:
  explicit ConformerCells(double rel);
  ConformerRecord record(const ConformerFrame& frame) const;

 private:
  std::int32_t cell(double l) const;

  double reach_;
  double width_;
};

// The unique conformers of records given in the rule's order: each joins
// the first conformer kept before it that it matches, or is kept itself.
// Holds the kept conformers only.
class KeptConformers {
 public:
  // `most`: the records there are, which the kept conformers cannot
  // outnumber.
  KeptConformers(const ConformerSettings& settings, std::size_t most);

  // A hint that `r` is taken soon: its slot is loaded meanwhile.
  void prefetch(const ConformerRecord& r) const;
  void take(const ConformerRecord& r);
  // The kept conformers, in the order they were kept, with their counts of
  // duplicates; no energies above the lowest or populations yet. Their
  // pages are faulted in on up to `threads` threads of `pool`.
  std::vector<Conformer> rows(WorkerPool* pool, int threads) const;

  // The conformers kept so far; safe to read on another thread while take
  // runs.
  std::size_t kept() const { return count_.load(std::memory_order_relaxed); }
  // Faults in the pages of the arrays for the conformers of ranks `from`
  // to `to` (at most `most`), from another thread while take runs: the
  // arrays never move, and faulting a page in leaves what is on it.
  void fault_in_ranks(std::size_t from, std::size_t to) const;

 private:
  using Key = std::array<std::int32_t, 3>;
  static constexpr std::uint32_t none = 0xFFFFFFFFu;
  struct Slot {
    Key key{};
    std::uint32_t head = none;  // the last kept in the cell; an empty slot has none
  };
  // What a frame is compared with, and the chain of its cell.
  struct Kept {
    std::array<double, 3> constants{};
    double energy = 0.0;
    bool has_energy = false;
    std::uint32_t next = none;  // the one kept before it in its cell
    std::int64_t duplicates = 0;
  };

  std::size_t find(const Key& key) const;
  void add(const Key& key, std::uint32_t rank);
  void grow();
  bool same(const ConformerRecord& r, const Kept& k) const;

  double rel_;
  double same_energy_;
  std::vector<Slot> slots_;  // a power of two of them, at most half used
  std::size_t used_ = 0;     // slots holding a cell
  // The rest of a kept conformer's record, for its row.
  struct Found {
    std::int64_t index = 0;
    std::array<double, 3> dipole{};
    bool has_dipole = false;
  };

  std::vector<Kept> kept_;  // by rank, reserved for `most`
  std::vector<Found> found_;
  std::atomic<std::size_t> count_{0};
};

}  // namespace rotor::detail
