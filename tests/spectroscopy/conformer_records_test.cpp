// The records of an ensemble gathered in sorted runs of a scratch file: the
// table from the runs is the one made in memory, and the file leaves
// nothing behind.
#include "rotor/conformer_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "rotor/error.h"
#include "rotor/worker_pool.h"
#include "scratch_dir.h"
#include "tmp_dir.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

constexpr int adding_threads = 4;

// The table of `frames` with runs of `run_records`, the frames added on
// several threads, each a stride of them.
std::vector<rotor::Conformer> table_of(const std::vector<rotor::ConformerFrame>& frames,
                                       std::size_t run_records, std::size_t* spilled = nullptr) {
  rotor::ConformerRecords records({}, run_records);
  rotor::WorkerPool pool;
  const int threads = pool.reserve(adding_threads);
  pool.run(threads, [&](int t) {
    for (std::size_t i = static_cast<std::size_t>(t); i < frames.size();
         i += static_cast<std::size_t>(threads)) {
      records.add(frames[i]);
    }
  });
  if (spilled != nullptr) {
    *spilled = records.spilled_runs();
  }
  return records.table(&pool, threads);
}

// 3,000 frames of a few dozen conformers on a grid of constants a step of
// about the tolerance apart, so that chains and near misses are common.
// Energies fall along the file within a conformer (its kept frame is the
// last found, in a late run) and repeat, for ties.
std::vector<rotor::ConformerFrame> ensemble(bool energies, bool dipoles) {
  std::mt19937_64 rng(17);
  std::uniform_int_distribution<int> step(0, 12);
  std::vector<rotor::ConformerFrame> frames;
  for (int i = 0; i < 3000; ++i) {
    rotor::ConformerFrame f;
    f.index = i;
    const int a = step(rng);
    const int b = step(rng) % 4;
    f.constants = {2.0 * (1.0 + 0.0007 * a), 1.0 * (1.0 + 0.0009 * b), 0.8};
    if (energies) {
      f.energy = -300.0 + 1e-3 * (a % 5) - 1e-8 * (i / 3);
    }
    if (dipoles) {
      f.dipole = std::array<double, 3>{0.1 * a, 0.2 * b, 0.3};
    }
    frames.push_back(f);
  }
  return frames;
}

TEST(ConformerRecords, TheRunsOfTheFileGiveTheTableMadeInMemory) {
  const struct {
    const char* name;
    bool energies;
    bool dipoles;
  } cases[] = {{"energies", true, false}, {"no energies", false, false}, {"dipoles", true, true}};
  for (const auto& k : cases) {
    const std::vector<rotor::ConformerFrame> frames = ensemble(k.energies, k.dipoles);
    const std::vector<rotor::Conformer> in_memory = table_of(frames, frames.size());
    ASSERT_GT(in_memory.size(), 10u) << k.name;
    // Runs of one record (thousands of them, merged 64 at a time first), of a
    // few, and of a few hundred.
    for (const std::size_t run : {std::size_t{1}, std::size_t{7}, std::size_t{300}}) {
      std::size_t spilled = 0;
      const std::vector<rotor::Conformer> rows = table_of(frames, run, &spilled);
      EXPECT_GE(spilled, frames.size() / run / 2) << k.name << " " << run;
      ASSERT_EQ(rows.size(), in_memory.size()) << k.name << " " << run;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        // The same records in the same order give the same numbers, bit for bit.
        EXPECT_EQ(rows[i].frame, in_memory[i].frame) << k.name << " " << run << " row " << i;
        EXPECT_EQ(rows[i].duplicates, in_memory[i].duplicates) << k.name << " " << run;
        EXPECT_EQ(rows[i].delta_energy, in_memory[i].delta_energy) << k.name << " " << run;
        EXPECT_EQ(rows[i].population, in_memory[i].population) << k.name << " " << run;
        EXPECT_EQ(rows[i].dipole, in_memory[i].dipole) << k.name << " " << run;
      }
    }
  }
  // The kept frame of a conformer found along the file is its last: the
  // lowest energy, from the last run.
  const std::vector<rotor::Conformer> rows = table_of(ensemble(true, false), 1);
  EXPECT_GT(rows.front().frame, 2900);
}

TEST(ConformerRecords, TheScratchFileLeavesNothingInTmpdir) {
  const ScratchDir scratch;
  const TmpDir tmp(scratch.path());
  const std::vector<rotor::ConformerFrame> frames = ensemble(true, true);
  {
    rotor::ConformerRecords records({}, 5);
    for (const rotor::ConformerFrame& f : frames) {
      records.add(f);
    }
    EXPECT_GT(records.spilled_runs(), 500u);
    // Nameless while it is written, and gone after.
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
    EXPECT_FALSE(records.table().empty());
  }
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

TEST(ConformerRecords, AScratchFileThatCannotBeMadeIsAnErrorNamingItsDirectory) {
  const ScratchDir scratch;
  const std::string missing = scratch.path() + "/missing";
  const TmpDir tmp(missing);
  rotor::ConformerRecords records({}, 1);
  rotor::ConformerFrame f;
  f.constants = {3.0, 2.0, 1.0};
  EXPECT_THAT([&] { records.add(f); }, ThrowsMessage<rotor::Error>(HasSubstr(missing)));
}

TEST(ConformerRecords, MixedEnergiesNameTheFirstFrameWithoutOneAfterSpilling) {
  const std::array<double, 3> x{3.0, 2.0, 1.0};
  // Frames 5 and 9 (from 1) lack an energy; the later one comes first and
  // both are spilled in runs of two.
  const struct {
    std::vector<std::optional<double>> energies;
    std::optional<double> window;
    const char* message;
  } cases[] = {
      {{-1.0, -1.0, -1.0, -1.0, std::nullopt, -1.0, -1.0, -1.0, std::nullopt, -1.0},
       std::nullopt,
       "frame 5 has no energy in its title, while other frames have one"},
      {{std::nullopt, std::nullopt, std::nullopt},
       3.0,
       "frame 1 has no energy in its title, which the energy window needs"},
  };
  for (const auto& k : cases) {
    rotor::ConformerSettings settings;
    settings.energy_window = k.window;
    rotor::ConformerRecords records(settings, 2);
    for (std::size_t i = k.energies.size(); i-- > 0;) {
      rotor::ConformerFrame f;
      f.index = static_cast<std::int64_t>(i);
      f.energy = k.energies[i];
      f.constants = x;
      records.add(f);
    }
    EXPECT_GT(records.spilled_runs(), 0u);
    EXPECT_THAT([&] { records.table(); }, ThrowsMessage<rotor::Error>(StrEq(k.message)));
  }
}

}  // namespace
