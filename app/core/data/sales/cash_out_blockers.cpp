/*
 * Words the reason Cash Out is refused; open tables come before takeout, so 2 tables and 3 orders
 * mention only the tables.
 */
#include "core/data/sales/cash_out_blockers.h"

namespace quorvel {

std::optional<std::string> CashOutBlockers::refusal() const {
  if (tables > 0) return "Close the open tables to cash out.";
  if (takeout == 1) return "1 takeout order not collected. Mark it collected or void it.";
  if (takeout > 1) {
    return std::to_string(takeout) + " takeout orders not collected. Mark them collected or void them.";
  }
  return std::nullopt;
}

}  // namespace quorvel
