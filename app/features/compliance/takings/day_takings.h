#pragma once

#include "features/orders/providers/order_providers.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// One business day's takings, worked out on the till from its orders and table bills.
// Amounts are major units, each a sum in whole pence.
struct DayTakings {
  ShiftFigures figures;
  double revenue = 0;
  double cash = 0;
  double card = 0;
  std::int64_t voidedOrders = 0;
  double voidedAmount = 0;
  std::int64_t refundedTakeout = 0;
  double refundedAmount = 0;
  double discountsGiven = 0;
  std::int64_t paidDineInOrders = 0;
  std::int64_t paidTakeout = 0;

  bool operator==(const DayTakings& other) const;
};

// The takings of no orders and no bills.
const DayTakings& noSalesTakings();

// Throws StateError "<bill|takeout> <id> was paid with no cash or card recorded".
DayTakings deriveTakings(const std::vector<SessionBillModel>& bills, const std::string& dayId,
                         const std::vector<OrderModel>& orders);

// One dish name's sales in the day.
struct TopItemSummary {
  std::string name;
  std::int64_t quantity = 0;
  double amount = 0;
  bool operator==(const TopItemSummary&) const = default;
};

// The five names sold most, by quantity; ties in no promised order.
std::vector<TopItemSummary> topSellingItems(const std::vector<OrderModel>& liveOrders, std::size_t limit = 5);

}  // namespace quorvel
