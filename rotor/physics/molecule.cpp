#include "rotor/molecule.h"

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "rotor/elements.h"
#include "rotor/error.h"
#include "rotor/inertia.h"
#include "rotor/physics/inertia_sums.h"

namespace rotor {
namespace {

[[noreturn]] void fail_atom(std::int32_t k, std::string_view what) {
  throw Error("atom " + std::to_string(k + 1) + ": " + std::string(what));
}

}  // namespace

void symbol_masses(const std::string_view* fields, std::int32_t natoms, double* masses) {
  for (std::int32_t k = 0; k < natoms; ++k) {
    // As in a file's atom lines, where a label may follow the element.
    for (const char c : fields[k]) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7f) {
        fail_atom(k, "NUL or control byte in a symbol, " + quote(fields[k]));
      }
    }
    Nuclide nuclide;
    const SymbolFault fault = parse_symbol(fields[k], nuclide);
    if (fault != SymbolFault::none) {
      fail_atom(k, std::string(symbol_fault_text(fault)) + ", " + quote(fields[k]));
    }
    masses[k] = nuclide.mass;
  }
}

void check_atoms(const Frame& frame) {
  const std::int32_t natoms = frame.natoms;
  if (natoms < 1) {
    throw Error("a molecule needs at least one atom");
  }
  const double* masses = frame.masses.data();
  const double* coords = frame.positions.data();
  const auto stride = static_cast<std::size_t>(frame.ndim);
  for (std::int32_t k = 0; k < natoms; ++k) {
    if (!(std::isfinite(masses[k]) && masses[k] > 0.0)) {
      fail_atom(k, "mass must be a finite number above 0 (in u)");
    }
    for (int j = 0; j < 3; ++j) {
      const double x = coords[stride * static_cast<std::size_t>(k) + static_cast<std::size_t>(j)];
      if (!std::isfinite(x)) {
        fail_atom(k, "coordinate is not a finite number");
      }
      if (std::fabs(x) > max_coordinate) {
        fail_atom(k, "coordinate is beyond 1e100 in magnitude");
      }
    }
  }
}

void rotational_constants(const Frame& frame, double* rotc, int threads, WorkerPool* pool) {
  const double* masses = frame.masses.data();
  const double* coords = frame.positions.data();
  const std::int32_t natoms = frame.natoms;
  if (natoms > sum_block_atoms) {
    // Blocks about their own centroids, combined: what a reader that holds
    // no whole frame sums as it parses, to the bit.
    detail::constants_of_sums(
        detail::centred_sums(masses, coords, natoms, frame.ndim, threads, pool), rotc);
    return;
  }
  double com[3];
  calc_com(coords, masses, com, natoms, frame.ndim, threads, pool);
  calc_rotc(masses, coords, com, rotc, natoms, frame.ndim, threads, pool);
}

struct BlockedConstants::State {
  std::mutex mutex;  // over the growth of `parts`
  std::vector<detail::CentredSums> parts;
  std::vector<bool> added;
};

BlockedConstants::BlockedConstants() : state_(std::make_unique<State>()) {}
BlockedConstants::~BlockedConstants() = default;

void BlockedConstants::add(std::size_t block, const Frame& atoms) {
  const detail::CentredSums sums =
      detail::centred_block(atoms.masses.data(), atoms.positions.data(), 0, atoms.natoms, 3);
  const std::lock_guard<std::mutex> lock(state_->mutex);
  if (block >= state_->parts.size()) {
    state_->parts.resize(block + 1);
    state_->added.resize(block + 1);
  }
  state_->parts[block] = sums;
  state_->added[block] = true;
}

void BlockedConstants::take(double* rotc) {
  State& s = *state_;
  detail::CentredSums sums;
  for (std::size_t b = 0; b < s.parts.size(); ++b) {
    if (!s.added[b]) {
      throw Error("block " + std::to_string(b) + " of a molecule was never summed");
    }
    detail::combine(sums, s.parts[b]);
  }
  s.parts.clear();
  s.added.clear();
  detail::constants_of_sums(sums, rotc);
}

}  // namespace rotor
