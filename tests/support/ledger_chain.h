#pragma once

// A sales file read as an outside auditor would: opened read-only, every event of its chain
// recomputed from its fields and its predecessor's hash.

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {
class SqliteDatabase;
}

namespace quorvel::testing {

struct LedgerEvent {
  std::int64_t seq = 0;
  std::string kind;
  std::string occurredAt;
  std::string registerId;
  std::optional<std::string> actorUid;
  std::string refId;
  std::string payload;
  std::string prevHash;
  std::string hash;
};

// Every event of the file, in chain order.
std::vector<LedgerEvent> ledgerEvents(SqliteDatabase& db);
std::vector<LedgerEvent> ledgerEvents(const QString& salesFile);

// What breaks the chain, one line a fault ("seq 7: ..."); empty when it is whole: numbered from 1
// without gaps, each row's hash recomputed from its fields, each prev_hash its predecessor's hash
// (the genesis one for the first), each payload canonical JSON.
std::vector<std::string> ledgerChainFaults(const std::vector<LedgerEvent>& events);

}  // namespace quorvel::testing
