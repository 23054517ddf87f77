#include "rotor/molecule.h"

#include <cmath>
#include <string>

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

void check_atoms(const double* masses, const double* coords, std::int32_t natoms) {
  if (natoms < 1) {
    throw Error("a molecule needs at least one atom");
  }
  for (std::int32_t k = 0; k < natoms; ++k) {
    if (!(std::isfinite(masses[k]) && masses[k] > 0.0)) {
      fail_atom(k, "mass must be a finite number above 0 (in u)");
    }
    for (int j = 0; j < 3; ++j) {
      const double x = coords[3 * static_cast<std::size_t>(k) + static_cast<std::size_t>(j)];
      if (!std::isfinite(x)) {
        fail_atom(k, "coordinate is not a finite number");
      }
      if (std::fabs(x) > max_coordinate) {
        fail_atom(k, "coordinate is beyond 1e100 in magnitude");
      }
    }
  }
}

void rotational_constants(const double* masses, const double* coords, std::int32_t natoms,
                          double* rotc, int threads, WorkerPool* pool) {
  if (natoms > detail::sum_block_atoms) {
    // Blocks about their own centroids, combined: what a reader that holds
    // no whole frame sums as it parses, to the bit.
    detail::constants_of_sums(detail::centred_sums(masses, coords, natoms, 3, threads, pool), rotc);
    return;
  }
  double com[3];
  calc_com(coords, masses, com, natoms, 3, threads, pool);
  calc_rotc(masses, coords, com, rotc, natoms, 3, threads, pool);
}

}  // namespace rotor
