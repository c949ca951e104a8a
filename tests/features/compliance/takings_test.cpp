/*
 * Checks how a day's orders and session bills become takings, from raw records to the printed
 * sheet. order() and bill() build the records, deriveTakings sums those of one day, and
 * takingsCardTexts turns the sums into strings that daySheetText lays out for the golden file.
 * Dine-in money comes from the bills and takeout money from the takeout orders themselves, so the
 * paid dine-in orders here carry no payment method. Top sellers are worked out separately,
 * straight from a list of orders.
 */
#include "features/compliance/takings/day_takings.h"

#include "core/sales_domain/selected_option_model.h"
#include "features/compliance/presentation/takings_card_texts.h"
#include "support/golden_file.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

const std::string kDay = "2025-03-08";

// The day goes into shiftId, which decides whether an order counts for the day asked for. A
// takeout is marked twice, by takeoutType and by the table id "takeout". The discount is a
// percentage here, while bill() takes an amount of money.
OrderModel order(const std::string& id, OrderStatus status, std::vector<std::tuple<std::string, std::int64_t, double>> lines,
                 bool takeout = false, std::optional<PaymentMethod> method = std::nullopt, double discount = 0,
                 std::string day = kDay) {
  OrderModel o;
  o.id = id;
  o.status = status;
  o.shiftId = day;
  for (const auto& [name, quantity, price] : lines) {
    OrderItemModel item;
    item.id = id + "_" + name;
    item.name = name;
    item.quantity = quantity;
    item.basePrice = price;
    o.items.push_back(item);
  }
  if (takeout) {
    o.takeoutType = TakeoutType::pickup;
    o.tableId = "takeout";
  }
  o.paymentMethod = method;
  o.discountPercent = discount;
  return o;
}

// The total is what was paid, with the discount already off: on the sample day b1 is 2 * 4.55 +
// 2.25 = 11.35, less 1.09, so 10.26. The discount is reported but not subtracted again.
SessionBillModel bill(const std::string& id, double total, std::optional<PaymentMethod> method, double discount = 0) {
  SessionBillModel b;
  b.id = id;
  b.total = total;
  b.settlementStatus = SessionBillSettlementStatus::paid;
  b.paymentMethod = method;
  b.discountAmount = discount;
  return b;
}

TEST(DeriveTakings, NoSalesIsAllZero) {
  const DayTakings& none = noSalesTakings();
  EXPECT_EQ(none.revenue, 0);
  EXPECT_EQ(none.cash, 0);
  EXPECT_EQ(none.card, 0);
  EXPECT_EQ(none.voidedOrders, 0);
  EXPECT_EQ(none.refundedTakeout, 0);
  EXPECT_EQ(none.paidDineInOrders + none.paidTakeout, 0);
}

// Cash is the 9.00 bill; card is t1, 3 * 3.10 = 9.30 less 10 percent, so 8.37; revenue is their
// sum. A cancelled dine-in order counts as a void and a cancelled takeout as a refund, each at its
// line value and neither taken off revenue. o3 has another shiftId and adds nothing.
TEST(DeriveTakings, SplitsPaymentsAndCountsVoidsAndRefundsOutsideRevenue) {
  const std::vector<OrderModel> orders = {
      order("o1", OrderStatus::paid, {{"Soup", 2, 4.50}}),                                   // on the bill
      order("o2", OrderStatus::cancelled, {{"Steak", 1, 21.00}}),                            // voided
      order("t1", OrderStatus::paid, {{"Fries", 3, 3.10}}, true, PaymentMethod::card, 10),  // 9.30 - 0.93
      order("t2", OrderStatus::cancelled, {{"Cola", 2, 1.25}}, true),                        // refunded
      order("o3", OrderStatus::cancelled, {{"Wine", 1, 30}}, false, std::nullopt, 0, "2025-03-07"),  // another day
      order("o4", OrderStatus::submitted, {{"Tea", 1, 2}}),
  };
  const std::vector<SessionBillModel> bills = {bill("b1", 9.00, PaymentMethod::cash, 0.50)};
  const DayTakings t = deriveTakings(bills, kDay, orders);
  EXPECT_DOUBLE_EQ(t.cash, 9.00);
  EXPECT_DOUBLE_EQ(t.card, 8.37);
  EXPECT_DOUBLE_EQ(t.revenue, 17.37);
  EXPECT_EQ(t.voidedOrders, 1);
  EXPECT_DOUBLE_EQ(t.voidedAmount, 21.00);
  EXPECT_EQ(t.refundedTakeout, 1);
  EXPECT_DOUBLE_EQ(t.refundedAmount, 2.50);
  EXPECT_DOUBLE_EQ(t.discountsGiven, 0.50 + 0.93);
  EXPECT_EQ(t.paidDineInOrders, 1);
  EXPECT_EQ(t.paidTakeout, 1);
  EXPECT_EQ(t.figures.orders.size(), 3u);
}

// The day's sheet as Cash Out and End of Day show it, one line a figure.
std::string daySheetText(const TakingsCardTexts& texts) {
  // Each arg() binds to its own literal before + joins the parts, so a percent sign in a card text
  // is not taken for a placeholder.
  const QString sheet = QStringLiteral("Total: ") + texts.total + QStringLiteral("\n") + texts.cash +
                        QStringLiteral(" (%1 pence)\n").arg(texts.cashPence) + texts.card +
                        QStringLiteral(" (%1 pence)\n").arg(texts.cardPence) + QStringLiteral("Voids: ") +
                        texts.voidsAmount + QStringLiteral(" \u00B7 ") + texts.voidsCount + QStringLiteral("\n") +
                        QStringLiteral("Refunds: ") + texts.refundsAmount + QStringLiteral(" \u00B7 ") +
                        texts.refundsCount + QStringLiteral("\n") + QStringLiteral("Discounts: ") + texts.discounts +
                        QStringLiteral("\n") + texts.ordersLine + QStringLiteral("\n");
  return sheet.toStdString();
}

// QUORVEL_WRITE_GOLDEN=1 rewrites the golden file; review the diff.
TEST(DaySheet, ASampleDayGivesTheSheetTheGoldenFileShows) {
  // By hand: cash 10.26 + 6.99 = 17.25, card 21.99 + 8.27 = 30.26, total 47.51. Voids are 14.70 +
  // 5.05 = 19.75 for two orders, discounts 1.09 + 1.18 = 2.27. 12.5 percent of 9.45 is 1.18125, so
  // the day also exercises rounding to pence.
  const std::vector<OrderModel> orders = {
      order("o1", OrderStatus::paid, {{"Soup", 2, 4.55}, {"Bread", 1, 2.25}}),               // on bill b1
      order("o2", OrderStatus::paid, {{"Steak", 1, 21.99}}),                                  // on bill b2
      order("o3", OrderStatus::cancelled, {{"Wine", 2, 7.35}}),                               // voided
      order("o4", OrderStatus::cancelled, {{"Cake", 1, 5.05}}),                               // voided
      order("t1", OrderStatus::paid, {{"Fries", 3, 3.15}}, true, PaymentMethod::card, 12.5),  // 9.45 less 1.18
      order("t2", OrderStatus::paid, {{"Wrap", 1, 6.99}}, true, PaymentMethod::cash),
      order("t3", OrderStatus::cancelled, {{"Cola", 2, 1.25}}, true),                       // refunded
      order("o5", OrderStatus::cancelled, {{"Tea", 1, 2}}, false, std::nullopt, 0, "2025-03-07"),  // another day
      order("o6", OrderStatus::submitted, {{"Tea", 1, 2}}),                                 // still open
  };
  const std::vector<SessionBillModel> bills = {bill("b1", 10.26, PaymentMethod::cash, 1.09),
                                               bill("b2", 21.99, PaymentMethod::card)};
  const TakingsCardTexts texts = takingsCardTexts(deriveTakings(bills, kDay, orders), QStringLiteral("\u00A3"));
  testing::expectMatchesGolden(daySheetText(texts), QStringLiteral(QUORVEL_COMPLIANCE_TEST_DATA "/sample_day_sheet.txt"));
}

TEST(DeriveTakings, APaymentWithoutMethodFailsNamingIt) {
  struct Case {
    std::vector<SessionBillModel> bills;
    std::vector<OrderModel> orders;
    std::string message;
  };
  // The first case has no orders and the second no bills, so each message must come from its own
  // kind of record.
  const Case cases[] = {
      {{bill("b9", 5, std::nullopt)}, {}, "bill b9 was paid with no cash or card recorded"},
      {{}, {order("t9", OrderStatus::paid, {{"Fries", 1, 3}}, true)}, "takeout t9 was paid with no cash or card recorded"},
  };
  for (const Case& c : cases) {
    try {
      deriveTakings(c.bills, kDay, c.orders);
      // Reached only when nothing was thrown; an exception of another type is not caught here and
      // fails the test by itself.
      ADD_FAILURE() << c.message;
    } catch (const StateError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

// Soup earns 2 * 4.50 = 9.00 in o1. In o2 its unit price is 1.00 - 5 = -4.00, floored at zero, so
// the quantity rises to 3 while the amount stays 9.00. Six names go in, so one of the four single
// items drops out. o2 is only submitted and still counts.
TEST(TopSellingItems, AddsByNameFloorsNegativePricesAndKeepsFive) {
  OrderModel discounted = order("o2", OrderStatus::submitted, {{"Soup", 1, 1.00}});
  SelectedOptionModel minus;
  minus.priceDelta = -5;
  discounted.items.edit()[0].selectedOptions.push_back(minus);
  const std::vector<OrderModel> orders = {
      order("o1", OrderStatus::paid, {{"Soup", 2, 4.50}, {"A", 1, 1}, {"B", 1, 1}, {"C", 1, 1}, {"D", 1, 1}, {"E", 3, 1}}),
      discounted,
  };
  const auto top = topSellingItems(orders);
  ASSERT_EQ(top.size(), 5u);
  EXPECT_EQ(top[0], (TopItemSummary{"Soup", 3, 9.00}));
  EXPECT_EQ(top[1].name, "E");
  EXPECT_EQ(top[1].quantity, 3);
}

}  // namespace
}  // namespace quorvel
