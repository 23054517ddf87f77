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
