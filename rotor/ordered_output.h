// The text of the threads, written out in thread order, which is file
// order, within a bound of memory. Internal to the library.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace rotor::detail {

// Each thread writes its text for a round to a stream of its own. The
// streams go out in thread order: when a thread finishes, it writes its
// own text if every thread before it is done, and then that of the done
// threads after it. A thread whose text passes its share of the bound
// waits until every thread before it has written all of theirs, and then
// writes as it goes; so memory stays bounded whatever the text per byte
// of input, and `| head` sees lines early. After a failed thread, nothing
// more goes out.
class OrderedOutput {
 public:
  OrderedOutput(int threads, std::size_t bound, std::FILE* sink);
  OrderedOutput(const OrderedOutput&) = delete;
  OrderedOutput& operator=(const OrderedOutput&) = delete;
  ~OrderedOutput();

  // Empties every stream; to be called before the threads start a round.
  void start_round();
  // Thread k's stream for this round.
  std::FILE* stream(int k) { return slots_[static_cast<std::size_t>(k)].stream; }
  // After thread k has written a frame: false if a thread before it has
  // failed, so that its text will never go out and it may stop.
  bool written(int k);
  // Thread k is done with this round, or has failed.
  void finish(int k, bool failed);
  // Bytes that went out in the round.
  std::size_t round_bytes() const { return round_bytes_; }

 private:
  struct Slot {
    std::FILE* stream = nullptr;
    char* text = nullptr;
    std::size_t size = 0;
    int state = 0;   // 0 running, 1 done, 2 failed
    int frames = 0;  // written since the size was last looked at, and more
  };

  // Writes what slot k holds to the sink and empties it. Holds the lock.
  void drain(Slot& slot);
  // Writes out the done threads from next_ on. Holds the lock.
  void advance();

  std::vector<Slot> slots_;
  std::size_t bound_;  // per thread
  std::FILE* sink_;
  std::mutex mutex_;
  std::condition_variable turn_;
  std::size_t next_ = 0;  // the first thread whose text has not all gone out
  bool stopped_ = false;
  std::size_t round_bytes_ = 0;
};

}  // namespace rotor::detail
