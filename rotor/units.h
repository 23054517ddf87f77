// rotor: the units of rotational constants.
#pragma once

#include <optional>
#include <string_view>

namespace rotor {

// The units a rotational constant can be written in.
enum class Unit { ghz, mhz, wavenumber };

// "GHz", "MHz" or "cm-1", in any case; nullopt for anything else.
std::optional<Unit> parse_unit(std::string_view name);

// "GHz", "MHz" or "cm-1".
const char* unit_name(Unit unit);

// Three constants in GHz, written to out[0..2] in `unit`: MHz = GHz x 1000,
// cm-1 = GHz / 29.9792458. inf stays inf; GHz are copied unchanged.
void convert_rotc(const double* ghz, double* out, Unit unit);

// The inverse: three constants in `unit`, written to ghz[0..2] in GHz.
void convert_to_ghz(const double* in, double* ghz, Unit unit);

}  // namespace rotor
