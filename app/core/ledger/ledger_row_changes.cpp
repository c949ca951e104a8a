/*
 * Numbers changes with one counter shared by all tables, so a single mark can be compared with the
 * log of any table.
 */
#include "core/ledger/ledger_row_changes.h"

#include <algorithm>

namespace quorvel {

LedgerRowChanges::LedgerRowChanges(std::size_t keptPerTable) : keptPerTable_(std::max<std::size_t>(keptPerTable, 1)) {}

const LedgerRowChanges::Table* LedgerRowChanges::find(std::string_view table) const {
  for (const auto& entry : tables_)
    if (entry.name == table) return &entry;
  return nullptr;
}

void LedgerRowChanges::record(std::string_view table, std::int64_t rowId) {
  auto found = std::find_if(tables_.begin(), tables_.end(), [table](const Table& entry) { return entry.name == table; });
  Table* entry = found != tables_.end() ? &*found : &tables_.emplace_back(Table{std::string(table), {}, 0});
  entry->changes.push_back({++last_, rowId});
  if (entry->changes.size() > keptPerTable_) {
    // With room for 2, a third change drops change 1: mark 0 can no longer be answered, while mark
    // 1 still gives changes 2 and 3.
    entry->forgottenUpTo = entry->changes.front().at;
    entry->changes.pop_front();
  }
}

// The counter moves too, so even a mark equal to the old `last_` falls below the limit: 7 becomes
// 8, and mark 7 is refused while a new mark 8 works.
void LedgerRowChanges::forget() { forgottenUpTo_ = ++last_; }

std::optional<std::vector<std::int64_t>> LedgerRowChanges::changedSince(std::string_view table, Mark since) const {
  if (since < forgottenUpTo_ || since > last_) return std::nullopt;
  std::vector<std::int64_t> rows;
  const Table* entry = find(table);
  if (!entry) return rows;
  if (since < entry->forgottenUpTo) return std::nullopt;
  for (auto it = entry->changes.rbegin(); it != entry->changes.rend() && it->at > since; ++it) rows.push_back(it->rowId);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

}  // namespace quorvel
