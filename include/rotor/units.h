// rotor: the units of rotational constants, dipoles and energies.
#pragma once

#include <optional>
#include <string_view>

namespace rotor {

// The speed of light in cm/s, exact in the SI: 1 cm-1 is this many Hz.
inline constexpr double speed_of_light = 29979245800.0;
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
