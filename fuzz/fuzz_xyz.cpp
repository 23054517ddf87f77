// libFuzzer target: the frame reader and the calculation.
//
// Input layout: byte 0 holds flags. Bit 0 clear means each frame's count
// comes from its count line; set means bytes 1-4 hold the count given for
// every frame (little-endian, any value). Bit 1 reads every frame, not just
// the first. Bit 2 reads the text a second time through a memfd, in small
// blocks or on several threads as bits 3-5 say, and compares. Bits 6-7 pick
// the unit. The rest is the XYZ text. For any input the result must be an
// input error or constants, each non-negative and finite or inf, for every
// frame read, and the same by every way of reading.
#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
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

// The constants of every frame read, as text, then the error if any.
struct Outcome {
  std::string text;
  std::string error;
};

void check_constants(const rotor::Frame& f, rotor::Unit unit, std::string& text) {
  double com[3];
  double rotc[3];
  rotor::calc_com(f.positions.data(), f.masses.data(), com, f.natoms, 3);
  rotor::calc_rotc(f.masses.data(), f.positions.data(), com, rotc, f.natoms, 3);
  rotor::convert_rotc(rotc, rotc, unit);
  for (double b : rotc) {
    if (std::isnan(b) || b < 0.0) {
      std::abort();
    }
    text += std::to_string(std::bit_cast<std::uint64_t>(b)) + " ";
  }
  text += "\n";
}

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

  // From memory, one frame after another.
  Outcome serial;
  {
    rotor::FrameReader reader(text, "fuzz.xyz");
    rotor::Frame f;
    try {
      while (reader.next(f, natoms, 3)) {
        const auto n = static_cast<std::size_t>(f.natoms);
        if ((natoms > 0 && f.natoms != natoms) || f.masses.size() != n || f.elements.size() != n ||
            f.positions.size() != 3 * n) {
          std::abort();
        }
        check_constants(f, unit, serial.text);
        if (!all_frames) {
          break;
        }
      }
    } catch (const rotor::Error& e) {
      serial.error = e.what();
    }
  }
  if ((flags & 4) == 0) {
    return 0;
  }

  // Through a file descriptor: with one thread in blocks of a few bytes, so
  // that refills and buffer growth are fuzzed, or with 2 or 3 threads in
  // chunks of as few bytes, so that every handover between them is. Either
  // must give what the reader of memory gave, to the bit.
  Descriptor memfd{memfd_create("fuzz", MFD_CLOEXEC)};
  if (memfd.fd < 0 ||
      write(memfd.fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
      lseek(memfd.fd, 0, SEEK_SET) != 0) {
    std::abort();
  }
  const int choice = (flags >> 3) & 7;
  rotor::FrameOptions options;
  // The XYZ readers are what is fuzzed, whatever the text looks like.
  options.format = rotor::QcFormat::xyz;
  options.natoms = natoms;
  options.all_frames = all_frames;
  // Threads are costly to start for each input: two or three for a quarter.
  options.threads = choice < 6 ? 1 : choice - 4;
  options.chunk_bytes = 1 + text.size() % 61;
  Outcome read;
  try {
    if (options.threads == 1) {
      rotor::FrameReader reader(memfd.fd, "fuzz.xyz", 1 + static_cast<std::size_t>(choice) * 2);
      rotor::Frame f;
      while (reader.next(f, natoms, 3)) {
        check_constants(f, unit, read.text);
        if (!all_frames) {
          break;
        }
      }
    } else {
      std::mutex mutex;
      std::vector<std::string> lines;
      rotor::read_frames(memfd.fd, "fuzz.xyz", options, [&](const rotor::FrameView& f, std::FILE*) {
        std::string line;
        check_constants(f, unit, line);
        const std::lock_guard lock(mutex);
        const auto k = static_cast<std::size_t>(f.index);
        if (lines.size() <= k) {
          lines.resize(k + 1);
        }
        lines[k] = line;
      });
      for (const std::string& line : lines) {
        read.text += line;
      }
    }
  } catch (const rotor::Error& e) {
    read.error = e.what();
  }
  if (read.error != serial.error || (serial.error.empty() && read.text != serial.text)) {
    std::abort();
  }
  return 0;
}
