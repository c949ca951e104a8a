/*
 * Builds a settled bill from fixed values. billLine works out each line's total, but the sums on
 * the bill are written by hand, so a change to an item means changing them as well.
 */
#pragma once

// Papers shared by the receipt tests, the receipt render tool and the receipt bench.

#include "core/sales_domain/session_bill_model.h"

#include <QDateTime>

namespace quorvel::testing {

inline SessionBillLineItem billLine(const std::string& name, std::int64_t quantity, double unitPrice,
                                    std::optional<std::string> optionsSummary = std::nullopt,
                                    std::optional<std::string> note = std::nullopt) {
  SessionBillLineItem line;
  line.name = name;
  line.quantity = quantity;
  line.unitPrice = unitPrice;
  // Not rounded, and the options summary adds nothing to it.
  line.lineTotal = double(quantity) * unitPrice;
  line.optionsSummary = std::move(optionsSummary);
  line.note = std::move(note);
  return line;
}

// Table 4's visit of two orders, paid in cash: subtotal 48.20, 10% off, 20% tax.
inline SessionBillModel paidFinalBill() {
  SessionBillModel bill;
  bill.id = "bill_session_1785350000000000";
  bill.sessionId = "session_1785350000000000";
  bill.tableId = "table_4";
  bill.tableName = "Table 4";
  bill.tableLocation = "Window";
  bill.orderIds = {"order_1", "order_2"};
  // 24.00 + 12.90 + 8.40 + 2.90 = 48.20, the subtotal below.
  bill.items = {billLine("Chicken Tikka Masala", 2, 12.00, "Extra spicy", "No coriander"),
                billLine("Lamb Korma", 1, 12.90), billLine("Garlic Naan", 3, 2.80),
                billLine("Mango Lassi", 2, 1.45, std::nullopt, "One without ice")};
  // Local time, so the clock reads 19:05 in whatever zone the tests run.
  bill.createdAt = Instant::fromQDateTime(QDateTime(QDate(2026, 7, 29), QTime(19, 5), Qt::LocalTime));
  bill.closedAt = Instant::fromQDateTime(QDateTime(QDate(2026, 7, 29), QTime(20, 41), Qt::LocalTime));
  bill.subtotal = 48.20;
  // The percentage is a whole number, while taxRate is a fraction. Tax follows the discount: 48.20
  // - 4.82 = 43.38, a fifth of it is 8.676, kept as 8.68, and the total is 52.06.
  bill.discountPercent = 10;
  bill.discountAmount = 4.82;
  bill.taxRate = 0.2;
  bill.taxAmount = 8.68;
  bill.total = 52.06;
  bill.settlementStatus = SessionBillSettlementStatus::paid;
  bill.currencyCode = "GBP";
  bill.currencySymbol = "£";
  bill.paymentMethod = PaymentMethod::cash;
  bill.paidByName = "Dana";
  // More than the total, which leaves 7.94 in change.
  bill.cashReceived = 60.0;
  return bill;
}

}  // namespace quorvel::testing
