#include "rotor/io/temp_file.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "rotor/error.h"
#include "scratch_dir.h"
#include "tmp_dir.h"

namespace {

TEST(TempFile, HasNoNameInItsDirectoryAndReadsBackWhatWasWritten) {
  const ScratchDir scratch;
  const TmpDir tmp(scratch.path());
  rotor::detail::TempFile file;
  // Appends from several threads at once each get a stretch of their own.
  constexpr int threads = 8;
  constexpr int per_thread = 1000;
  std::vector<std::vector<std::uint64_t>> offsets(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < per_thread; ++i) {
        const std::uint64_t value = static_cast<std::uint64_t>(t) * per_thread + i;
        offsets[t].push_back(file.append(&value, sizeof value));
      }
    });
  }
  for (std::thread& w : workers) {
    w.join();
  }
  EXPECT_EQ(file.size(), std::uint64_t{threads * per_thread * sizeof(std::uint64_t)});
  for (int t = 0; t < threads; ++t) {
    for (int i = 0; i < per_thread; ++i) {
      std::uint64_t value = 0;
      file.read(offsets[t][i], &value, sizeof value);
      ASSERT_EQ(value, static_cast<std::uint64_t>(t) * per_thread + i);
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

TEST(TempFile, NamesTheDirectoryItCannotUse) {
  const ScratchDir scratch;
  const std::string missing = scratch.path() + "/no such dir";
  const TmpDir tmp(missing);
  try {
    rotor::detail::TempFile file;
    FAIL() << "made a file in a directory that does not exist";
  } catch (const rotor::Error& e) {
    EXPECT_EQ(std::string(e.what()),
              "cannot make a temporary file in '" + missing + "': No such file or directory");
  }
}

TEST(TempFile, UsesTmpWhenTmpdirIsEmpty) {
  const TmpDir tmp("");
  EXPECT_EQ(rotor::detail::TempFile::directory(), "/tmp");
}

}  // namespace
