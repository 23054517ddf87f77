// rotor: one molecule, as every reader gives it and every computation takes
// it: its atoms, and what the input says of them besides.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace rotor {

// A molecule's atoms and what its input gives with them. The spans view
// arrays that the reader or the caller owns, and stay valid as long as
// those do; a reader's stay valid until it reads the next frame. Masses and
// positions are of two kinds of span-holding field, not two arguments, so
// that they cannot be handed over swapped.
struct Frame {
  // The atoms; each per-atom span below holds this many entries, or none.
  std::int32_t natoms = 0;
  // Coordinates per atom in `positions`; the computations use the first
  // three, so they need at least 3.
  std::int32_t ndim = 3;
  // Masses in u, one per atom. Empty for a frame whose atoms a reader
  // handed over block by block and did not hold (see held()).
  std::span<const double> masses;
  // Positions in angstrom, ndim per atom, row-major: coordinate j of atom k
  // at positions[k * ndim + j].
  std::span<const double> positions;
  // Atomic numbers, one per atom (1 for D and T), when the reader records
  // them; else empty.
  std::span<const std::uint8_t> elements;
  // Each atom's symbol field as written, when the reader was asked to keep
  // them; else empty.
  std::span<const std::string> fields;
  // The dipole moment in debye along the axes of `positions`, when the
  // input gives one.
  std::optional<std::array<double, 3>> dipole;
  // The total energy in hartree, when the input gives one.
  std::optional<double> energy;
  // The Cartesian Hessian in hartree/bohr^2, (3 natoms) x (3 natoms),
  // row-major, along the axes of `positions`, when the input gives one;
  // else empty.
  std::span<const double> hessian;

  // Whether the atoms themselves are here, rather than handed over in
  // blocks as they were read.
  bool held() const { return masses.size() == static_cast<std::size_t>(natoms); }
};

// The frame of natoms atoms in caller-owned arrays laid out as above.
inline Frame atoms_frame(const double* masses, const double* positions, std::int32_t natoms,
                         std::int32_t ndim = 3) {
  const auto atoms = natoms > 0 ? static_cast<std::size_t>(natoms) : 0;
  const auto stride = ndim > 0 ? static_cast<std::size_t>(ndim) : 0;
  Frame frame;
  frame.natoms = natoms;
  frame.ndim = ndim;
  frame.masses = {masses, masses == nullptr ? 0 : atoms};
  frame.positions = {positions, positions == nullptr ? 0 : atoms * stride};
  return frame;
}

}  // namespace rotor
