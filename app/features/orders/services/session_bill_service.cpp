/*
 * Turns the orders of a table visit into a bill and settles it through the bill repository. Both
 * operations first check the discount against the present member, then filter the orders with
 * billableOrders, and then make a single repository call. Creating the bill takes its subtotal,
 * order ids and lines from that same filtered set, so they describe the same orders. Line amounts
 * are worked out in whole pence and turned into major units at the end.
 */
#include "features/orders/services/session_bill_service.h"

#include "core/platform/clock.h"
#include "core/sales_domain/cash_received.h"
#include "core/sales_domain/charge_breakdown.h"
#include "core/format/money.h"
#include "core/format/text_trim.h"
#include "features/auth/services/sales_permissions.h"

#include <map>

namespace quorvel {
namespace {

// Just the names are joined, as in "Large, Oat milk", in the order of selection. Option prices
// count through the unit price instead.
std::string optionsSummaryOf(const std::vector<SelectedOptionModel>& options) {
  std::string summary;
  for (const SelectedOptionModel& option : options) {
    if (!summary.empty()) summary += ", ";
    summary += option.optionName;
  }
  return summary;
}

std::string twoDecimals(std::int64_t pence) { return Money::text(double(pence) / 100.0); }

}  // namespace

SessionBillService::SessionBillService(std::shared_ptr<BillRepository> repository, TextReader uid, TextReader displayName,
                                       MemberReader member, std::string dayId)
    : repository_(std::move(repository)),
      uid_(std::move(uid)),
      displayName_(std::move(displayName)),
      member_(std::move(member)),
      dayId_(std::move(dayId)) {}

std::vector<OrderModel> SessionBillService::billableOrders(const std::vector<OrderModel>& orders) {
  std::vector<OrderModel> billable;
  for (const OrderModel& order : orders) {
    if (order.status != OrderStatus::draft && order.status != OrderStatus::cancelled) billable.push_back(order);
  }
  return billable;
}

// This filters by itself, so it can be given the raw orders. billLines does not, and would put a
// draft's items on the bill.
double SessionBillService::billableSubtotal(const std::vector<OrderModel>& orders) {
  std::vector<double> totals;
  for (const OrderModel& order : billableOrders(orders)) totals.push_back(order.total());
  return sumMoney(totals);
}

// Lines stand in the order in which their key first appears. Two teas at 2.50 followed by one more
// with the same options and note become one line of quantity 3 and total 7.50. Give the last one
// the note "no milk" and it gets a line of its own.
std::vector<SessionBillLineItem> SessionBillService::billLines(const std::vector<OrderModel>& billable) {
  std::vector<SessionBillLineItem> lines;
  // The map stores indexes and not pointers, because push_back may move the lines in memory.
  std::map<std::string, std::size_t> placeByKey;
  for (const OrderModel& order : billable) {
    for (const OrderItemModel& item : order.items) {
      std::optional<std::string> summary;
      if (!item.selectedOptions.empty()) summary = optionsSummaryOf(item.selectedOptions);
      std::optional<std::string> note;
      if (std::string trimmed = trimText(item.note); !trimmed.empty()) note = std::move(trimmed);
      const std::int64_t unitPence = OrderItemModel::unitPencePriceFor(item.selectedOptions, item.basePrice);
      // The product is formed in 128 bits, so a huge quantity cannot wrap around before
      // checkedPence sees it.
      const double thisTotal = double(Money::checkedPence(__int128(item.quantity) * unitPence)) / 100.0;
      // With the unit price in the key, an item whose price changed during the visit is not merged
      // with its earlier, differently priced self.
      const std::string key =
          trimText(item.name) + "||" + twoDecimals(unitPence) + "||" + summary.value_or("") + "||" + note.value_or("");

      const auto found = placeByKey.find(key);
      if (found == placeByKey.end()) {
        placeByKey.emplace(key, lines.size());
        lines.push_back({.name = item.name,
                         .quantity = item.quantity,
                         .unitPrice = double(unitPence) / 100.0,
                         .lineTotal = thisTotal,
                         .optionsSummary = summary,
                         .note = note});
      } else {
        SessionBillLineItem& line = lines[found->second];
        // The quantity is a plain integer sum, so an overflow is caught here. The exception
        // abandons the whole list, and no bill is built from it.
        if (__builtin_add_overflow(line.quantity, item.quantity, &line.quantity)) throw ArgumentError("count out of range");
        // Adding in pence keeps rounding errors from building up over many merged items.
        line.lineTotal = double(Money::sumPence({line.lineTotal, thisTotal})) / 100.0;
      }
    }
  }
  return lines;
}

QCoro::Task<SessionBillModel> SessionBillService::createOrUpdateBill(std::vector<OrderModel> orders, TableSessionModel visit,
                                                                     BusinessSettings settings, BillTable table,
                                                                     BillAdjustments adjustments) {
  // The check comes before the bill is computed or written, so a refused discount leaves no trace
  // in the repository.
  requireDiscountWithin(member_(), adjustments.discountPercent);
  const Instant now = Clock::current().now();
  const std::vector<OrderModel> billable = billableOrders(orders);
  const ChargeBreakdown charges = ChargeBreakdown::compute({.subtotal = billableSubtotal(orders),
                                                           .discountPercent = adjustments.discountPercent,
                                                           .taxRate = settings.taxRate,
                                                           .bagFee = adjustments.bagFee,
                                                           .deliveryFee = 0});

  SessionBillModel bill;
  const std::string finalBillId = trimText(visit.finalBillId.value_or(""));
  // The id depends on the visit alone, so repeating the call for a visit addresses the same bill.
  // Visit "v7" without a final bill gives "bill_v7"; a final bill id " b3 " gives "b3".
  bill.id = finalBillId.empty() ? "bill_" + visit.id : finalBillId;
  bill.sessionId = visit.id;
  bill.tableId = table.tableId;
  bill.tableName = table.tableName;
  bill.tableLocation = table.tableLocation;
  for (const OrderModel& order : billable) bill.orderIds.push_back(order.id);
  bill.items = billLines(billable);
  bill.createdAt = now;
  bill.closedAt = now;
  bill.subtotal = charges.subtotal();
  bill.taxRate = settings.taxRate;
  bill.taxAmount = charges.taxAmount();
  bill.total = charges.total();
  bill.settlementStatus = SessionBillSettlementStatus::unpaid;
  bill.currencyCode = settings.currencyCode;
  bill.currencySymbol = settings.currencySymbol;
  bill.discountPercent = adjustments.discountPercent;
  bill.discountAmount = charges.discountAmount();
  bill.bagCount = adjustments.bagCount;
  bill.bagFee = charges.bagFee();

  // Keep the repository alive across the wait even if the service goes away.
  const std::shared_ptr<BillRepository> repository = repository_;
  co_await repository->createOrUpdateBill(bill, billable, dayId_);
  co_return bill;
}

QCoro::Task<SessionBillModel> SessionBillService::markBillPaidAndClose(SessionBillModel bill,
                                                                       std::optional<std::int64_t> cashReceivedPence,
                                                                       std::vector<OrderModel> orders, PaymentMethod method,
                                                                       TableSessionModel visit) {
  // The discount is checked again because the member may have changed since the bill was made.
  requireDiscountWithin(member_(), bill.discountPercent);
  const std::optional<std::string> uid = uid_();
  const Instant now = Clock::current().now();
  // The bill's id is used here, ahead of the call below that moves the bill away.
  TableSessionModel closedVisit = visit.copyWith(now, bill.id);
  std::vector<OrderModel> billable = billableOrders(orders);
  const std::shared_ptr<BillRepository> repository = repository_;
  // The name reader and dayId_ are evaluated before the task suspends, and the local pointer holds
  // the repository, so the service's own members are not needed during the wait.
  co_return co_await repository->markBillPaidAndClose(displayName_(), std::move(bill), std::move(billable),
                                                      stampedCashReceivedPence(method, cashReceivedPence), method,
                                                      std::move(closedVisit), dayId_, uid);
}

}  // namespace quorvel
