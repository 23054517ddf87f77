// rotor: the units of rotational constants, dipoles and energies.
#pragma once

#include <numbers>
#include <optional>
#include <string_view>

namespace rotor {

// The speed of light in cm/s, exact in the SI: 1 cm-1 is this many Hz.
inline constexpr double speed_of_light = 29979245800.0;
// The physical constants of the harmonic force field (CODATA 2018): the
// energy and length units of the Hessians that quantum-chemistry programs
// write, the atomic mass unit of the masses, and Planck's constant.
inline constexpr double hartree_joule = 4.3597447222071e-18;     // J per hartree, CODATA 2018
inline constexpr double bohr_angstrom = 0.529177210903;          // angstrom per bohr, CODATA 2018
inline constexpr double atomic_mass_kg = 1.66053906660e-27;      // kg per u, CODATA 2018
inline constexpr double planck = 6.62607015e-34;                 // J s, exact in the SI since 2019
inline constexpr double hbar = planck / (2 * std::numbers::pi);  // J s, CODATA 2018
// GHz and MHz per cm-1.
inline constexpr double ghz_per_wavenumber = speed_of_light / 1e9;
inline constexpr double mhz_per_wavenumber = speed_of_light / 1e6;

// Debye in one e angstrom, the unit ASE gives dipoles in: e 1e-10 m over
// 1e-21 / c C m, with e = 1.602176634e-19 C and c = 299792458 m/s (both
// exact in SI since 2019, CODATA 2018): 4.80320471...
inline constexpr double debye_per_e_angstrom = 1.602176634 * 2.99792458;

// Energies, CODATA 2018: kJ/mol in one hartree (E_h N_A) and in one eV
// (e N_A), and the molar gas constant R in J/(mol K).
inline constexpr double kj_per_mol_per_hartree = 2625.4996394799;
inline constexpr double kj_per_mol_per_ev = 96.485332123;
inline constexpr double gas_constant = 8.314462618;
// Hartree in one eV, from the two above: the unit ASE gives energies in.
inline constexpr double hartree_per_ev = kj_per_mol_per_ev / kj_per_mol_per_hartree;

// Angstrom in one bohr, the atomic unit of length the quantum-chemistry
// programs write geometries and Hessians in (CODATA 2018).
inline constexpr double angstrom_per_bohr = 0.529177210903;

// Debye in one e bohr, the atomic unit of the dipole moment: e a0 over
// 1e-21 / c C m (CODATA 2018), 2.541746473...
inline constexpr double debye_per_e_bohr = debye_per_e_angstrom * angstrom_per_bohr;

// The units a rotational constant can be written in.
enum class Unit { ghz, mhz, wavenumber };

// "GHz", "MHz" or "cm-1", in any case; nullopt for anything else.
std::optional<Unit> parse_unit(std::string_view name);

// "GHz", "MHz" or "cm-1".
const char* unit_name(Unit unit);

// Three constants in GHz, written to out[0..2] in `unit`: MHz = GHz x 1000,
// cm-1 = GHz / ghz_per_wavenumber. inf stays inf; GHz are copied unchanged.
void convert_rotc(const double* ghz, double* out, Unit unit);

// The inverse: three constants in `unit`, written to ghz[0..2] in GHz.
void convert_to_ghz(const double* in, double* ghz, Unit unit);

}  // namespace rotor
