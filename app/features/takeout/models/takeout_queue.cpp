/*
 * Splits takeout orders into three columns by fulfilment and puts each column in time order. An
 * order is copied into at most one column, and dropped when it isn't takeout, is cancelled or has
 * no fulfilment. The sorts are stable, so orders with equal times keep the order they came in.
 */
#include "features/takeout/models/takeout_queue.h"

#include <algorithm>

namespace quorvel {

namespace {

Instant placedAt(const OrderModel& order) { return order.submittedAt.value_or(order.createdAt); }
Instant readySince(const OrderModel& order) { return order.readyAt.value_or(placedAt(order)); }
Instant collectedSince(const OrderModel& order) { return order.collectedAt.value_or(placedAt(order)); }

}  // namespace

TakeoutQueue buildTakeoutQueue(const std::vector<OrderModel>& orders, const std::optional<std::string>& openDayId) {
  TakeoutQueue queue;
  for (const OrderModel& order : orders) {
    if (!order.takeoutType || order.status == OrderStatus::cancelled || !order.fulfilment) continue;
    switch (*order.fulfilment) {
      case Fulfilment::placed: queue.placed.push_back(order); break;
      case Fulfilment::ready: queue.ready.push_back(order); break;
      case Fulfilment::collected:
        // With no open day the collected column stays empty.
        if (openDayId && order.shiftId == *openDayId) queue.collected.push_back(order);
        break;
    }
  }
  std::stable_sort(queue.placed.begin(), queue.placed.end(),
                   [](const OrderModel& a, const OrderModel& b) { return placedAt(a) < placedAt(b); });
  std::stable_sort(queue.ready.begin(), queue.ready.end(),
                   [](const OrderModel& a, const OrderModel& b) { return readySince(a) < readySince(b); });
  // The operands are swapped to put the newest first: 12:30 comes before 12:10.
  std::stable_sort(queue.collected.begin(), queue.collected.end(),
                   [](const OrderModel& a, const OrderModel& b) { return collectedSince(b) < collectedSince(a); });
  return queue;
}

}  // namespace quorvel
