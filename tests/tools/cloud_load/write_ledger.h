#pragma once

// Every write of a load run, shared by the threads that send them and hear them: when it was
// sent, answered and heard by how many of its restaurant's devices. Write k goes to restaurant
// k % R and to its table document (k / R) % kTables, so a device that sees a table with "n" = k
// knows which writes that snapshot carries: every earlier one to the same table (a later write
// replaces the table, so a snapshot may skip a value it has made old).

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
  std::atomic<std::int64_t> lastHeardNs{0};
  std::atomic<int> heard{0};
  std::atomic<int> outcome{pending};
  std::atomic<int> sends{0};
};

class WriteLedger {
 public:
  WriteLedger(std::int64_t capacity, int restaurants) : records_(new WriteRecord[capacity]), capacity_(capacity),
                                                        restaurants_(restaurants) {}
  std::int64_t capacity() const { return capacity_; }
  int restaurants() const { return restaurants_; }
  WriteRecord& at(std::int64_t k) { return records_[k]; }
  int restaurantOf(std::int64_t k) const { return int(k % restaurants_); }
  int tableOf(std::int64_t k) const { return int((k / restaurants_) % kTables); }
  // The first write above `after` to restaurant r's table j (none past the capacity: -1).
  std::int64_t nextWrite(int r, int j, std::int64_t after) const {
    const std::int64_t cycle = std::int64_t(restaurants_) * kTables;
    const std::int64_t base = r + std::int64_t(restaurants_) * j;
    std::int64_t m = after < base ? 0 : (after - base) / cycle + 1;
    const std::int64_t k = base + m * cycle;
    return k < capacity_ ? k : -1;
  }
  // A device of the restaurant saw write k (or a later one on the same table).
  void heard(std::int64_t k) {
    WriteRecord& record = records_[k];
    const std::int64_t now = nowNs();
    std::int64_t last = record.lastHeardNs.load();
    while (last < now && !record.lastHeardNs.compare_exchange_weak(last, now)) {
    }
    record.heard.fetch_add(1);
  }
  std::atomic<std::int64_t> issued{0};

 private:
  std::unique_ptr<WriteRecord[]> records_;
  std::int64_t capacity_;
  int restaurants_;
};

}  // namespace quorvel::load
