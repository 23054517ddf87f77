// libFuzzer target: the frame reader and the calculation.
//
// Input layout: byte 0 holds flags. Bit 0 clear means each frame's count
// comes from its count line; set means bytes 1-4 hold the count given for
// every frame (little-endian, any value). Bit 1 reads every frame, not just
// the first. Bit 2 reads through a memfd in blocks of 1 + (bits 3-5) bytes,
// so that refills and buffer growth are fuzzed too; clear reads from memory.
// Bits 6-7 pick the unit. The rest is the XYZ text. For any input the
// result must be an input error or constants, each non-negative and finite
// or inf, for every frame read.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "rotor/rotor.h"

namespace {

// Closes the memfd however the input ends.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) {
      close(fd);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::uint8_t flags = data[0];
  std::int32_t natoms = rotor::count_from_file;
  std::size_t skip = 1;
  if (flags & 1) {
    if (size < 5) {
      return 0;
    }
    std::memcpy(&natoms, data + 1, sizeof natoms);
    skip = 5;
  }
  const bool all_frames = (flags & 2) != 0;
  const rotor::Unit units[] = {rotor::Unit::ghz, rotor::Unit::mhz, rotor::Unit::wavenumber,
                               rotor::Unit::ghz};
  const rotor::Unit unit = units[flags >> 6];
  const std::string_view text(reinterpret_cast<const char*>(data) + skip, size - skip);

  Descriptor memfd{-1};
  std::unique_ptr<rotor::FrameReader> reader;
  if (flags & 4) {
    memfd.fd = memfd_create("fuzz", MFD_CLOEXEC);
    if (memfd.fd < 0 ||
        write(memfd.fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        lseek(memfd.fd, 0, SEEK_SET) != 0) {
      std::abort();
    }
    const std::size_t block = 1 + ((flags >> 3) & 7);
    reader = std::make_unique<rotor::FrameReader>(memfd.fd, "fuzz.xyz", block);
  } else {
    reader = std::make_unique<rotor::FrameReader>(text, "fuzz.xyz");
  }

  std::vector<char> symbols;
  std::vector<double> masses;
  std::vector<double> coords;
  try {
    while (reader->next(symbols, masses, coords, natoms, 3)) {
      const auto n = static_cast<std::int32_t>(symbols.size());
      if ((natoms > 0 && n != natoms) || masses.size() != symbols.size() ||
          coords.size() != 3 * symbols.size()) {
        std::abort();
      }
      double com[3];
      double rotc[3];
      rotor::calc_com(coords.data(), masses.data(), com, n, 3);
      rotor::calc_rotc(masses.data(), coords.data(), com, rotc, n, 3);
      rotor::convert_rotc(rotc, rotc, unit);
      for (double b : rotc) {
        if (std::isnan(b) || b < 0.0) {
          std::abort();
        }
      }
      if (!all_frames) {
        break;
      }
    }
  } catch (const rotor::Error&) {
    return 0;
  }
  return 0;
}
