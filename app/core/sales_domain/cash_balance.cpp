#include "core/sales_domain/cash_balance.h"

namespace quorvel {

CashBalance cashBalanceOf(std::int64_t receivedPence, std::int64_t duePence) {
  // Both sides are within the money range, so the difference cannot overflow.
  if (receivedPence - duePence < 0) return CashShort{duePence - receivedPence};
  return CashChange{receivedPence - duePence};
}

}  // namespace quorvel
