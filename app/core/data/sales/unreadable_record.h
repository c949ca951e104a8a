#pragma once

#include "core/platform/instant.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

enum class UnreadableRecordKind { order, takeout, bill, tableVisit };

// One stored row of a day that cannot be read, listed so that staff can void or close it.
struct UnreadableRecord {
  UnreadableRecordKind kind = UnreadableRecordKind::order;
  std::string id;
  std::string shiftId;
  std::string status;  // a bill's settlement status
  std::optional<std::string> fulfilment;  // orders only
  std::optional<std::string> tableId;
  std::optional<Instant> at;
  std::optional<std::int64_t> seq;
  std::optional<std::string> paymentMethod;
  std::string who;
  std::optional<std::string> voidReason;

  // A dine-in order while unpaid, a takeout ticket unless voided; never a bill or a visit.
  bool canVoid() const;

  bool operator==(const UnreadableRecord&) const = default;
};

}  // namespace quorvel
