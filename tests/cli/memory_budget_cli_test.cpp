// --memory-budget: a list whose lines go to a temporary file is the list
// held in memory, and the file never outlives the program.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cli/run_rotconst.h"
#include "scratch_dir.h"
#include "tmp_dir.h"

namespace {

const std::string molecule30 = std::string(EXAMPLES) + "/../bench/molecule30.xyz";
const std::string water = std::string(EXAMPLES) + "/water.xyz";

TEST(MemoryBudget, ASpilledListIsTheListHeldInMemory) {
  const ScratchDir scratch;
  const TmpDir tmp(scratch.path());
  const std::vector<std::vector<std::string>> lists = {
      {"--spectrum", "--jmax", "40", molecule30},
      {"--spectrum", "--jmax", "60", "--temperature", "50", water},
  };
  for (const std::vector<std::string>& list : lists) {
    const Outcome held = rotconst(list);
    ASSERT_EQ(held.status, 0) << held.err;
    // 0 sends every run to the file; 64K some of them.
    for (const char* budget : {"0", "64K", "1M"}) {
      std::vector<std::string> args = {"--memory-budget", budget};
      args.insert(args.end(), list.begin(), list.end());
      const Outcome spilled = rotconst(args);
      EXPECT_EQ(spilled.status, 0) << spilled.err;
      EXPECT_TRUE(spilled.out == held.out) << "budget " << budget << ", " << list.back();
      EXPECT_EQ(spilled.err, held.err);
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

TEST(MemoryBudget, SizesAreBytesOrKMG) {
  for (const char* bad : {"", "K", "1.5M", "-1", "12X", "1GB", "99999999999G"}) {
    const Outcome run = rotconst({"--memory-budget", bad, "--spectrum", water});
    EXPECT_EQ(run.status, 2) << bad;
    EXPECT_EQ(run.err,
              std::string("rotconst: memory budget must be a whole number of bytes, or of KiB, "
                          "MiB or GiB with K, M or G, '") +
                  bad + "'\n");
  }
  const Outcome alone = rotconst({"--memory-budget", "1M", water});
  EXPECT_EQ(alone.status, 2);
  EXPECT_EQ(alone.err, "rotconst: --memory-budget needs --spectrum, '--memory-budget'\n");
}

// Whether the process holds a descriptor of a file in `dir`.
bool holds_file_in(pid_t pid, const std::string& dir) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
    std::error_code unreadable;
    const std::string target = std::filesystem::read_symlink(entry.path(), unreadable).string();
    if (!unreadable && target.rfind(dir + "/", 0) == 0) {
      return true;
    }
  }
  return false;
}

// Killed while its runs are in the file, by a signal it can catch or by one
// it cannot, the program leaves nothing in $TMPDIR.
TEST(MemoryBudget, AKilledProgramLeavesNoTemporaryFile) {
  for (const int sig : {SIGTERM, SIGKILL}) {
    const ScratchDir scratch;
    const TmpDir tmp(scratch.path());
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      exec_rotconst({"-j1", "--memory-budget", "0", "--spectrum", "--jmax", "200", molecule30});
    }
    ASSERT_GT(pid, 0);
    bool spilling = false;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!spilling && std::chrono::steady_clock::now() < give_up) {
      spilling = holds_file_in(pid, scratch.path());
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(spilling) << "the program never wrote its runs to a file in $TMPDIR";
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "signal " << sig;
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path())) << "signal " << sig;
  }
}

}  // namespace
