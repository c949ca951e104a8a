#pragma once

#include "core/platform/instant.h"
#include "core/sales_domain/charge_breakdown.h"
#include "core/sales_domain/order_enums.h"
#include "core/sales_domain/session_bill_line_item.h"
#include "core/sales_domain/stored_fields.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// The bill of a table visit. Its toMap is the stored bill body (also the "bill_paid" event's
// payload); fromMap reads it back strictly and refuses a bill whose amounts do not re-add.
struct SessionBillModel {
  std::string id;
  std::string sessionId;
  std::string tableId;
  std::string tableName;
  std::string tableLocation;
  std::vector<std::string> orderIds;  // in visit order
  std::vector<SessionBillLineItem> items;
  Instant createdAt;
  Instant closedAt;
  double subtotal = 0;
  double taxRate = 0;
  double taxAmount = 0;
  double total = 0;
  SessionBillSettlementStatus settlementStatus = SessionBillSettlementStatus::unpaid;
  std::string currencyCode;
  std::string currencySymbol;
  double discountPercent = 0;
  double discountAmount = 0;
  std::int64_t bagCount = 0;
  double bagFee = 0;  // the whole bag charge
  std::optional<PaymentMethod> paymentMethod;
  std::optional<std::string> paidByName;
  std::optional<double> cashReceived;

  static SessionBillModel fromMap(const StoredMap& map);
  StoredMap toMap() const;

  ChargeBreakdown charges() const;
  std::int64_t totalItems() const;

  bool operator==(const SessionBillModel&) const = default;
};

}  // namespace quorvel
