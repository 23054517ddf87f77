#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "rotor/worker_pool.h"

namespace {

TEST(ThreadCount, OneRuleForEveryCaller) {
  const int cpus = rotor::usable_cpus();
  ASSERT_GE(cpus, 1);
  const struct {
    std::int32_t asked;
    std::int32_t by_default;
    int expected;
  } cases[] = {
      {1, 1, 1},
      {rotor::threads_all, 1, cpus},
      {rotor::threads_default, 1, 1},
      {rotor::threads_default, rotor::threads_all, cpus},
      {rotor::max_threads, 1, cpus},  // never more than the CPUs
      {2, 1, cpus < 2 ? cpus : 2},
      {-7, 1, 1},  // nonsense is one thread, never none
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rotor::thread_count(c.asked, c.by_default), c.expected)
        << c.asked << " with default " << c.by_default;
  }
}

// Jobs of changing sizes on one pool: each runs on exactly its threads,
// each thread once, however the threads that sit a job out are scheduled.
TEST(WorkerPool, EachJobOnItsThreadsOnce) {
  rotor::WorkerPool pool(6);
  EXPECT_EQ(pool.reserve(100), 6) << "no more than the pool's most";
  std::vector<std::atomic<int>> runs(6);
  for (int round = 0; round < 2000; ++round) {
    const int count = 1 + round % 6;
    for (auto& r : runs) {
      r.store(0);
    }
    pool.run(count, [&](int t) { runs[static_cast<std::size_t>(t)].fetch_add(1); });
    for (int t = 0; t < 6; ++t) {
      ASSERT_EQ(runs[static_cast<std::size_t>(t)].load(), t < count ? 1 : 0)
          << "thread " << t << " of a job on " << count << ", round " << round;
    }
  }
}

// A shared job, between jobs of every kind: thread 0 always runs it, no
// thread twice, none past the count, and none after the call returned (the
// job's state is gone by then, which the sanitizers would see). The work
// taken from what is left is all done, by however many joined.
TEST(WorkerPool, SharedJobsRunOnTheThreadsThatJoin) {
  rotor::WorkerPool pool(6);
  ASSERT_EQ(pool.reserve(6), 6);
  for (int round = 0; round < 3000; ++round) {
    const int count = 1 + round % 6;
    std::vector<std::atomic<int>> runs(6);
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    constexpr int tasks = 50;
    const auto job = [&](int t) {
      runs[static_cast<std::size_t>(t)].fetch_add(1);
      while (next.fetch_add(1) < tasks) {
        done.fetch_add(1);
      }
    };
    if (round % 3 == 2) {
      pool.run(count, job);
    } else {
      pool.share(count, job);
    }
    ASSERT_EQ(done.load(), tasks) << "round " << round;
    ASSERT_EQ(runs[0].load(), 1) << "round " << round;
    for (int t = 1; t < 6; ++t) {
      const int ran = runs[static_cast<std::size_t>(t)].load();
      ASSERT_LE(ran, t < count ? 1 : 0) << "thread " << t << ", round " << round;
      if (round % 3 == 2) {
        ASSERT_EQ(ran, t < count ? 1 : 0) << "a job that is not shared waits for all";
      }
    }
  }
}

// Threads started just before a job, as a lent pool grows for its next
// user, take part in that job.
TEST(WorkerPool, GrowsBetweenJobs) {
  rotor::WorkerPool pool;
  for (int count = 1; count <= 8; ++count) {
    const int n = pool.reserve(count);
    ASSERT_GE(n, 1);
    std::atomic<int> ran{0};
    pool.run(n, [&](int) { ran.fetch_add(1); });
    EXPECT_EQ(ran.load(), n);
  }
}

}  // namespace
