// A fixed set of threads that run one job together. Internal to the library.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace rotor::detail {

// Threads 1 to size() - 1 wait for a job; the calling thread is number 0.
// size() is `count`, or fewer if the system cannot start that many.
class WorkerPool {
 public:
  explicit WorkerPool(int count);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool();

  int size() const { return count_; }

  // Runs job(t) for every t from 0 to size() - 1, on thread t, and returns
  // when all have returned. The job must not throw.
  void run(const std::function<void(int)>& job);

 private:
  void serve(int t);

  int count_;
  // A job is announced by a new generation. Threads spin on it for a while
  // before they sleep, since jobs follow each other within milliseconds and
  // waking a sleeping thread costs far more on a virtual machine.
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<int> running_{0};
  std::atomic<bool> stopping_{false};
  const std::function<void(int)>* job_ = nullptr;
  std::mutex mutex_;
  std::condition_variable start_;
  std::condition_variable done_;
  std::vector<std::thread> threads_;
};

// The CPUs this process may run on (its affinity mask), at least 1.
int usable_cpus();

}  // namespace rotor::detail
