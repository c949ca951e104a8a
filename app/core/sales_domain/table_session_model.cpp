/*
 * Closes a visit by copying it, leaving the original untouched, and guards reads of its business
 * day.
 */
#include "core/sales_domain/table_session_model.h"

#include "core/errors/exceptions.h"

namespace quorvel {

TableSessionModel TableSessionModel::copyWith(Instant closedAtTime, std::optional<std::string> finalBill) const {
  TableSessionModel closed = *this;
  closed.status = TableSessionStatus::closed;
  closed.closedAt = closedAtTime;
  // Passing no bill clears an id the visit already had.
  closed.finalBillId = std::move(finalBill);
  return closed;
}

const std::string& TableSessionModel::filedDay() const {
  if (!shiftId || shiftId->empty()) throw StateError("Session " + id + " is not filed under a business day.");
  return *shiftId;
}

}  // namespace quorvel
