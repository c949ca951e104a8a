#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// The rows of one sales file changed through its connection, newest last, so a reader that kept
// what it read last time can read again only the rows changed since. The log keeps a bounded
// tail per table; asked about changes it no longer holds, or after forget(), it says it cannot
// tell, and the reader reads everything again.
class LedgerRowChanges {
 public:
  // A point in the log, to ask later what changed after it.
  using Mark = std::uint64_t;

  explicit LedgerRowChanges(std::size_t keptPerTable = 4096);

  void record(std::string_view table, std::int64_t rowId);
  // Every mark taken so far reads as "cannot tell" (a rollback put rows back unannounced, or
  // another connection wrote the file).
  void forget();

  Mark mark() const { return last_; }
  // The ids of the rows of `table` changed after `since`, each once, or nothing when the log
  // cannot tell.
  std::optional<std::vector<std::int64_t>> changedSince(std::string_view table, Mark since) const;

 private:
  struct Change {
    Mark at;
    std::int64_t rowId;
  };
  struct Table {
    std::string name;
    std::deque<Change> changes;
    Mark forgottenUpTo = 0;  // changes up to here are no longer kept
  };
  const Table* find(std::string_view table) const;

  std::size_t keptPerTable_;
  std::vector<Table> tables_;
  Mark last_ = 0;
  Mark forgottenUpTo_ = 0;  // marks up to here read as "cannot tell", in every table
};

}  // namespace quorvel
