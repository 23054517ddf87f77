// libFuzzer target: the reader and the calculation, fed from memory.
//
// Input layout: byte 0 even means the count comes from the text's first line;
// odd means bytes 1-4 hold the count (little-endian, any value). The rest is
// the XYZ text. For any input the result must be an input error or three
// constants, each a non-negative finite number or inf.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "rotor/rotor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  std::int32_t natoms = rotor::count_from_file;
  std::size_t skip = 1;
  if (data[0] % 2 == 1) {
    if (size < 5) {
      return 0;
    }
    std::memcpy(&natoms, data + 1, sizeof natoms);
    skip = 5;
  }
  const std::string_view text(reinterpret_cast<const char*>(data) + skip, size - skip);
  std::vector<char> symbols;
  std::vector<double> masses;
  std::vector<double> coords;
  try {
    rotor::parse_xyz(text, "fuzz.xyz", symbols, masses, coords, natoms, 3);
  } catch (const rotor::Error&) {
    return 0;
  }
  const auto n = static_cast<std::int32_t>(symbols.size());
  if (natoms > 0 && n != natoms) {
    std::abort();
  }
  double com[3];
  double rotc[3];
  rotor::calc_com(coords.data(), masses.data(), com, n, 3);
  rotor::calc_rotc(masses.data(), coords.data(), com, rotc, n, 3);
  for (double b : rotc) {
    if (std::isnan(b) || b < 0.0) {
      std::abort();
    }
  }
  return 0;
}
