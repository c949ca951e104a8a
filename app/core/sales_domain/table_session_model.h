#pragma once

#include "core/platform/instant.h"
#include "core/sales_domain/order_enums.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

enum class TableSessionStatus { open, closed };

template <>
struct EnumNames<TableSessionStatus> {
  static constexpr std::string_view typeName = "TableSessionStatus";
  static constexpr auto names = std::to_array<std::string_view>({"open", "closed"});
};

// One visit of a table, from its first order until it is paid or closed. Kept only in the sales
// file, which works out the order ids and the total from the visit's orders on every read.
struct TableSessionModel {
  std::string id;  // "session_" + microseconds
  std::string tableId;
  TableSessionStatus status = TableSessionStatus::open;
  Instant openedAt;
  std::optional<Instant> closedAt;
  std::string note;
  std::vector<std::string> orderIds;  // the visit's orders that are not cancelled
  double total = 0;                   // their totals, summed in pence
  std::optional<std::string> finalBillId;
  std::optional<std::string> shiftId;  // the business day; none until stored

  // The closing copy: status closed with that closing time and final bill id.
  TableSessionModel copyWith(Instant closedAtTime, std::optional<std::string> finalBill) const;

  // The business day the visit is filed under; a StateError when it names none.
  const std::string& filedDay() const;

  bool operator==(const TableSessionModel&) const = default;
};

}  // namespace quorvel
