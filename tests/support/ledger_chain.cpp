/*
 * Reads the rows of `fiscal_events` into plain structs and then checks them as a hash chain,
 * without touching the database again. The checker walks the list once, carrying the previous
 * row's stored hash, and gathers faults instead of stopping at the first. It relies on the rows
 * arriving in `seq` order.
 */
#include "support/ledger_chain.h"

#include "core/ledger/canonical_json.h"
#include "core/ledger/ledger_event_hash.h"
#include "core/platform/sqlite_database.h"

#include <nlohmann/json.hpp>

namespace quorvel::testing {

std::vector<LedgerEvent> ledgerEvents(SqliteDatabase& db) {
  auto statement = db.prepare(
      "SELECT seq, kind, occurred_at, register_id, actor_uid, ref_id, payload, prev_hash, hash FROM fiscal_events "
      "ORDER BY seq");
  std::vector<LedgerEvent> events;
  while (statement.step()) {
    // Columns are read by position, so this order must follow the SELECT. A NULL actor stays
    // nullopt, distinct from an empty string.
    events.push_back({statement.columnInt64(0), statement.columnText(1), statement.columnText(2),
                      statement.columnText(3),
                      statement.isNull(4) ? std::nullopt : std::optional<std::string>(statement.columnText(4)),
                      statement.columnText(5), statement.columnText(6), statement.columnText(7),
                      statement.columnText(8)});
  }
  return events;
}

std::vector<LedgerEvent> ledgerEvents(const QString& salesFile) {
  auto db = SqliteDatabase::open(salesFile, SqliteOpenMode::ReadOnly);
  return ledgerEvents(db);
}

std::vector<std::string> ledgerChainFaults(const std::vector<LedgerEvent>& events) {
  std::vector<std::string> faults;
  std::string previous(kLedgerGenesisPrevHash);
  for (std::size_t i = 0; i < events.size(); ++i) {
    const LedgerEvent& e = events[i];
    const std::string at = "seq " + std::to_string(e.seq) + " (" + e.kind + "): ";
    // After a gap the later rows are reported too: 1, 2, 4, 5 gives faults at 4 (expected 3) and 5
    // (expected 4).
    if (e.seq != std::int64_t(i + 1)) faults.push_back(at + "expected seq " + std::to_string(i + 1));
    if (e.prevHash != previous) faults.push_back(at + "prev_hash does not name the event before");
    // Hashes with the row's own prev_hash, so a broken link alone is not also reported as a hash
    // fault.
    if (e.hash != ledgerEventHash(e.seq, e.kind, e.occurredAt, e.registerId, e.actorUid, e.refId, e.payload, e.prevHash))
      faults.push_back(at + "hash does not match the event's fields");
    const auto parsed = nlohmann::ordered_json::parse(e.payload, nullptr, false);
    if (parsed.is_discarded() || canonicalJson(parsed) != e.payload) faults.push_back(at + "payload is not canonical JSON");
    previous = e.hash;
  }
  return faults;
}

}  // namespace quorvel::testing
