/*
 * Works out one day's money figures and its best sellers from plain lists of orders and bills,
 * with no provider or storage involved. The shift figures are derived first, because the cash and
 * card split, the discounts and the paid counts read the bills and tickets they picked out. Voids
 * and refunds are gathered from the full order list instead.
 */
#include "features/compliance/takings/day_takings.h"

#include "core/errors/exceptions.h"
#include "core/format/money.h"

#include <algorithm>
#include <unordered_map>

namespace quorvel {

// Written out by hand, so a field added to DayTakings must be added here too, or takings that
// differ only in it would compare equal.
bool DayTakings::operator==(const DayTakings& other) const {
  return figures.orders == other.figures.orders && figures.paidBills == other.figures.paidBills &&
         figures.paidTakeout == other.figures.paidTakeout && figures.revenue == other.figures.revenue &&
         revenue == other.revenue && cash == other.cash && card == other.card && voidedOrders == other.voidedOrders &&
         voidedAmount == other.voidedAmount && refundedTakeout == other.refundedTakeout &&
         refundedAmount == other.refundedAmount && discountsGiven == other.discountsGiven &&
         paidDineInOrders == other.paidDineInOrders && paidTakeout == other.paidTakeout;
}

// Derived once, on the first call; the reference stays good for the rest of the program.
const DayTakings& noSalesTakings() {
  static const DayTakings none = deriveTakings({}, std::string(), {});
  return none;
}

DayTakings deriveTakings(const std::vector<SessionBillModel>& bills, const std::string& dayId,
                         const std::vector<OrderModel>& orders) {
  DayTakings takings;
  takings.figures = deriveShiftFigures(bills, orders, dayId);
  takings.revenue = takings.figures.revenue;

  // Amounts are collected and handed to sumMoney together, because adding doubles one by one
  // drifts: 0.1 + 0.2 is already not 0.3.
  std::vector<double> cash;
  std::vector<double> card;
  // The label is put together only for the refusal: most days have thousands of payments.
  auto take = [&](const std::optional<PaymentMethod>& method, double amount, const char* kind, const std::string& id) {
    // One payment without a method abandons the whole day's takings, so cash and card never
    // silently leave an amount out.
    if (!method) throw StateError(std::string(kind) + " " + id + " was paid with no cash or card recorded");
    (*method == PaymentMethod::cash ? cash : card).push_back(amount);
  };
  std::vector<double> discounts;
  const std::size_t payments = takings.figures.paidBills.size() + takings.figures.paidTakeout.size();
  cash.reserve(payments);
  card.reserve(payments);
  discounts.reserve(payments);
  for (const SessionBillModel& bill : takings.figures.paidBills) {
    take(bill.paymentMethod, bill.total, "bill", bill.id);
    discounts.push_back(bill.discountAmount);
  }
  for (const OrderModel& ticket : takings.figures.paidTakeout) {
    // A takeout ticket is paid without a table bill, so its total and discount are worked out from
    // its own charges at the tax rate stored on it.
    const ChargeBreakdown charges = ticket.chargesWithTaxRate(ticket.taxRate);
    take(ticket.paymentMethod, charges.total(), "takeout", ticket.id);
    discounts.push_back(charges.discountAmount());
  }
  takings.cash = sumMoney(cash);
  takings.card = sumMoney(card);
  takings.discountsGiven = sumMoney(discounts);

  std::vector<double> voided;
  std::vector<double> refunded;
  for (const OrderModel& order : orders) {
    // The list may hold other days' orders, so the day is checked here. A cancelled takeout of
    // 12.00 and a cancelled table order of 8.00 give one refund of 12.00 and one void of 8.00.
    if (order.shiftId != dayId || order.status != OrderStatus::cancelled) continue;
    (order.takeoutType ? refunded : voided).push_back(order.chargesWithTaxRate(order.taxRate).total());
  }
  takings.voidedOrders = std::int64_t(voided.size());
  takings.voidedAmount = sumMoney(voided);
  takings.refundedTakeout = std::int64_t(refunded.size());
  takings.refundedAmount = sumMoney(refunded);

  // This counts orders, not bills, so it can differ from the number of paid bills.
  for (const OrderModel& order : takings.figures.orders) {
    if (!order.takeoutType && order.status == OrderStatus::paid) ++takings.paidDineInOrders;
  }
  takings.paidTakeout = std::int64_t(takings.figures.paidTakeout.size());
  return takings;
}

std::vector<TopItemSummary> topSellingItems(const std::vector<OrderModel>& liveOrders, std::size_t limit) {
  struct Tally {
    std::int64_t quantity = 0;
    std::int64_t pence = 0;
  };
  std::vector<std::string> names;  // first-seen order, so equal counts come out steadily
  std::unordered_map<std::string, Tally> tallies;
  for (const OrderModel& order : liveOrders) {
    for (const OrderItemModel& line : order.items) {
      // Lines are merged by name alone, whatever their options, but each is priced with its own: 2
      // at 950 pence and 1 at 1100 make quantity 3 and 3000 pence, shown as 30.0.
      auto [it, fresh] = tallies.try_emplace(line.name);
      if (fresh) names.push_back(line.name);
      it->second.quantity += line.quantity;
      const std::int64_t unit = OrderItemModel::unitPencePriceFor(line.selectedOptions, line.basePrice);
      // Widened before multiplying, so the product and sum can't overflow before checkedPence sees
      // them.
      it->second.pence = Money::checkedPence(__int128(it->second.pence) + __int128(unit) * line.quantity);
    }
  }
  std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    return tallies[a].quantity > tallies[b].quantity;
  });
  // Cut only after sorting, so the names dropped are the least sold; a shorter list is returned
  // whole.
  if (names.size() > limit) {
    names.resize(limit);
  }
  std::vector<TopItemSummary> top;
  top.reserve(names.size());
  for (const std::string& name : names) {
    const Tally& tally = tallies[name];
    top.push_back({name, tally.quantity, double(tally.pence) / 100.0});
  }
  return top;
}

}  // namespace quorvel
