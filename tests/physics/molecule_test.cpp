/*
 * Tests how the library vets atoms, turns element symbols into masses and computes rotational
 * constants. The constants are reached by three routes: two separate sums about the centre of
 * mass, one call on whole arrays with various thread counts and pools, and blocks summed while a
 * file is read. The two sums need only agree within a tolerance, but the other routes must match
 * the one-thread result bit for bit.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "blocks.h"
#include "rotor/elements.h"
#include "rotor/error.h"
#include "rotor/inertia.h"
#include "rotor/molecule.h"
#include "rotor/read_frames.h"
#include "rotor/worker_pool.h"

namespace {

using test_blocks::bits;
using test_blocks::BlockedSumsRead;
using test_blocks::random_frames;
using test_blocks::sizes;
using ::testing::HasSubstr;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Gives the message of the fault, or an empty string when the atoms are accepted, so one table can
// hold both outcomes. The atom count comes from masses alone, so coords must hold three values for
// each mass.
std::string fault_of(const std::vector<double>& masses, const std::vector<double>& coords) {
  try {
    rotor::check_atoms(
        rotor::atoms_frame(masses.data(), coords.data(), static_cast<std::int32_t>(masses.size())));
  } catch (const rotor::Error& e) {
    return e.what();
  }
  return "";
}

TEST(CheckAtoms, RefusesWhatTheReaderRefuses) {
  const std::vector<double> origin = {0, 0, 0};
  const struct {
    std::vector<double> masses;
    std::vector<double> coords;
    const char* message;
  } cases[] = {
      {{}, {}, "a molecule needs at least one atom"},
      {{1.0, 0.0}, {0, 0, 0, 1, 0, 0}, "atom 2: mass must be a finite number above 0 (in u)"},
      {{-1.0}, origin, "atom 1: mass must be a finite number above 0 (in u)"},
      {{nan}, origin, "atom 1: mass must be a finite number above 0 (in u)"},
      {{inf}, origin, "atom 1: mass must be a finite number above 0 (in u)"},
      {{1.0}, {0, nan, 0}, "atom 1: coordinate is not a finite number"},
      {{1.0}, {0, 0, -inf}, "atom 1: coordinate is not a finite number"},
      {{1.0}, {1e101, 0, 0}, "atom 1: coordinate is beyond 1e100 in magnitude"},
      {{1.0}, {-1e100, 1e100, 0}, ""},  // the bound itself is a coordinate
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fault_of(c.masses, c.coords), c.message);
  }
}

TEST(SymbolMasses, TheReadersMassesAndItsFaults) {
  const std::string_view fields[] = {"H", "D", "C1", "13C"};
  double masses[4];
  rotor::symbol_masses(fields, 4, masses);
  EXPECT_EQ(masses[0], rotor::atom_mass('H'));
  EXPECT_EQ(masses[1], rotor::atom_mass('D'));
  EXPECT_EQ(masses[2], 12.0) << "a label after the element";
  EXPECT_EQ(masses[3], rotor::nuclide_mass(6, 13));

  // The good symbol comes first so that the fault is in the second: the message must count atoms
  // from 1 and name the right one.
  const std::string_view bad[] = {"O", "Xx"};
  try {
    rotor::symbol_masses(bad, 2, masses);
    FAIL() << "Xx names no element";
  } catch (const rotor::Error& e) {
    EXPECT_THAT(e.what(), HasSubstr("atom 2: "));
    EXPECT_THAT(e.what(), HasSubstr("'Xx'"));
  }
}

// More atoms than one block of the sums, so that threads share them.
struct Cloud {
  std::vector<double> masses;
  std::vector<double> coords;
  std::int32_t natoms() const { return static_cast<std::int32_t>(masses.size()); }
  rotor::Frame frame() const { return rotor::atoms_frame(masses.data(), coords.data(), natoms()); }
};

// The fixed seed gives the same atoms on each call, so a failure can be repeated.
Cloud cloud(std::int32_t natoms) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> position(-30.0, 30.0);
  std::uniform_real_distribution<double> mass(1.0, 40.0);
  Cloud c;
  for (std::int32_t k = 0; k < natoms; ++k) {
    c.masses.push_back(mass(random));
    for (int j = 0; j < 3; ++j) {
      // Scaling by j + 1 spreads x over 30, y over 60 and z over 90 either side of 0, which keeps
      // the three moments, and so the three constants, well apart.
      c.coords.push_back(position(random) * (j + 1));
    }
  }
  return c;
}

TEST(RotationalConstants, TheProgramsSumsOnAnyThreadsOrPool) {
  // This is 327697 atoms, 17 past a multiple of 65536, so an uneven remainder is summed too.
  const Cloud c = cloud(5 * 65536 + 17);
  // More than a block: blocks about their own centroids, combined in
  // order, within 1e-12 of the two sums about the centre of mass.
  double com[3];
  double two_pass[3];
  rotor::calc_com(c.coords.data(), c.masses.data(), com, c.natoms(), 3);
  rotor::calc_rotc(c.masses.data(), c.coords.data(), com, two_pass, c.natoms(), 3);
  double expected[3];
  rotor::rotational_constants(c.frame(), expected, 1);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(expected[k], two_pass[k], 1e-12 * two_pass[k]);
  }
  rotor::WorkerPool pool(3);
  for (const int threads : {1, 2, 4, rotor::threads_all}) {
    // The cast gives both entries of the braced list one type; a bare nullptr beside &pool would
    // not compile.
    for (rotor::WorkerPool* lent : {static_cast<rotor::WorkerPool*>(nullptr), &pool}) {
      double rotc[3];
      rotor::rotational_constants(c.frame(), rotc, threads, lent);
      for (int k = 0; k < 3; ++k) {
        // Exact equality is meant. Floating-point addition depends on its grouping, so sums split
        // by thread count would differ in their last bits.
        EXPECT_EQ(rotc[k], expected[k]) << threads << " threads, lent pool " << (lent != nullptr);
      }
    }
  }
}

// Frames that only their constants are wanted of are summed as they are
// parsed, on the reader's threads, and not held: the constants are the
// bits of rotational_constants on the whole arrays, read on one thread.
TEST_F(BlockedSumsRead, SummedAsParsedGivesTheBitsOfTheArrays) {
  const std::string path = write("summed.xyz", random_frames(11, 1e5));
  rotor::FrameOptions one;
  one.all_frames = true;
  one.threads = 1;
  std::vector<std::uint64_t> arrays;
  rotor::read_frames(
      path, one,
      [&](const rotor::FrameView& f, std::FILE*) {
        // A failed ASSERT leaves only this lambda, not the test; the frame's constants are then
        // absent from arrays and the comparison at the end fails as well.
        ASSERT_TRUE(f.held());
        double rotc[3];
        rotor::rotational_constants(f, rotc, 1);
        const std::vector<std::uint64_t> b = bits(rotc, 3);
        arrays.insert(arrays.end(), b.begin(), b.end());
      },
      stdout);
  for (const std::int32_t threads : {1, 2, 7, 16}) {
    rotor::FrameOptions options;
    options.all_frames = true;
    options.threads = threads;
    options.chunk_bytes = 64 << 10;  // every frame larger than a window
    rotor::BlockedConstants blocked;
    // One accumulator receives the blocks of all the frames in this read, with b telling them
    // apart, and the frame callback takes the result. It is captured by reference, so it must
    // outlive read_frames.
    options.on_block = [&](std::size_t b, const rotor::Frame& atoms) { blocked.add(b, atoms); };
    // One slot per frame, filled by index, so the order in which callbacks finish does not matter.
    std::vector<std::vector<std::uint64_t>> frames(std::size(sizes));
    std::mutex mutex;
    rotor::read_frames(
        path, options,
        [&](const rotor::FrameView& f, std::FILE*) {
          // Only frames of more than one block come in blocks.
          EXPECT_EQ(!f.held(), f.natoms > rotor::sum_block_atoms) << f.natoms << " on " << threads;
          double rotc[3];
          if (f.held()) {
            rotor::rotational_constants(f, rotc, 1);
          } else {
            // A frame that is not held has no arrays left to sum, so its constants can come only
            // from the blocks.
            blocked.take(rotc);
          }
          // The constants are worked out before the lock is taken, so only the store is
          // serialized.
          const std::lock_guard lock(mutex);
          frames[static_cast<std::size_t>(f.index)] = bits(rotc, 3);
        },
        stdout);
    std::vector<std::uint64_t> all;
    for (const auto& f : frames) {
      all.insert(all.end(), f.begin(), f.end());
    }
    EXPECT_EQ(all, arrays) << threads << " threads";
  }
}

}  // namespace
