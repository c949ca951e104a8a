#pragma once

#include "core/sales_domain/order_model.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// The counter's three columns of live takeout tickets.
struct TakeoutQueue {
  std::vector<OrderModel> placed;     // oldest first (submitted, else created)
  std::vector<OrderModel> ready;      // oldest first (ready, else submitted, else created)
  std::vector<OrderModel> collected;  // the open day's, newest first (collected, else submitted, else created)
  bool operator==(const TakeoutQueue&) const = default;
};

// Voided tickets and dine-in orders are in no column; collected tickets only for the open day.
TakeoutQueue buildTakeoutQueue(const std::vector<OrderModel>& orders, const std::optional<std::string>& openDayId);

}  // namespace quorvel
