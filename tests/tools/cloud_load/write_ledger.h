#pragma once

// Every write of a load run, shared by the threads that send them and hear them: when it was
// sent and answered, and where it landed among its table's commits. Write k goes to restaurant
// k % R and to its table document (k / R) % kTables, which it stamps with "n" = k and whose
// "writes" count it raises by one; a snapshot showing "n" = k therefore shows the table just
// after write k, and its count is the write's place among the table's commits.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace quorvel::load {

inline constexpr int kTables = 5;

inline std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct WriteRecord {
  enum Outcome : int { pending = 0, acknowledged = 1, refused = 2 };
  std::atomic<std::int64_t> sentNs{0};
  std::atomic<std::int64_t> answeredNs{0};
  std::atomic<int> outcome{pending};
  std::atomic<int> sends{0};
  // Its place among its table's commits (1: the first), as a device saw it; 0: none saw the
  // table right after it (the next commit came before a snapshot went out).
  std::atomic<std::int64_t> place{0};
};

class WriteLedger {
 public:
  WriteLedger(std::int64_t capacity, int restaurants) : records_(new WriteRecord[capacity]), capacity_(capacity),
                                                        restaurants_(restaurants) {}
  std::int64_t capacity() const { return capacity_; }
  int restaurants() const { return restaurants_; }
  WriteRecord& at(std::int64_t k) { return records_[k]; }
  const WriteRecord& at(std::int64_t k) const { return records_[k]; }
  int restaurantOf(std::int64_t k) const { return int(k % restaurants_); }
  int tableOf(std::int64_t k) const { return int((k / restaurants_) % kTables); }
  // A device saw write k's table with `count` writes in it and "n" = k.
  void landed(std::int64_t k, std::int64_t count) {
    if (k >= 0 && k < capacity_ && count > 0) records_[k].place.store(count);
  }

 private:
  std::unique_ptr<WriteRecord[]> records_;
  std::int64_t capacity_;
  int restaurants_;
};

}  // namespace quorvel::load
