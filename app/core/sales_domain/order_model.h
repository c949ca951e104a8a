#pragma once

#include "core/platform/instant.h"
#include "core/providers/shared_list.h"
#include "core/sales_domain/charge_breakdown.h"
#include "core/sales_domain/order_enums.h"
#include "core/sales_domain/order_item_model.h"
#include "core/sales_domain/stored_fields.h"

#include <QMetaType>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// One order of a table, or one takeout ticket. Its toMap is the stored order body that the sales
// file keeps and seals into its event chain, so key order, value kinds and times are binding.
struct OrderModel {
  std::string id;       // "order_" + microseconds
  std::string tableId;  // "takeout" for takeout tickets
  std::string sessionId;  // the table visit; empty for takeout
  // Shared between copies of the order: the live lists hand thousands of orders to every
  // listener, and a copy then costs no line. Change lines through push_back or edit().
  SharedList<OrderItemModel> items;
  std::string note;
  OrderStatus status = OrderStatus::draft;
  Instant createdAt;
  std::optional<Instant> submittedAt;
  std::string tableName;
  std::string tableLocation;
  OrderPrintStatus printStatus = OrderPrintStatus::none;
  std::optional<Instant> printRequestedAt;
  std::optional<Instant> printingStartedAt;
  std::optional<Instant> printedAt;
  std::optional<std::string> printClaimedByDeviceId;
  std::optional<std::string> printCompletedByDeviceId;
  std::optional<std::string> printError;
  std::int64_t printCopiesDone = 0;
  std::optional<TakeoutType> takeoutType;  // present only on takeout tickets
  std::optional<std::string> customerName;
  std::optional<std::string> deliveryAddress;
  std::optional<std::string> placeId;
  std::optional<std::string> customerPhone;
  std::optional<std::string> sessionBillId;
  double discountPercent = 0;
  double deliveryFee = 0;
  std::int64_t bagCount = 0;
  double bagFee = 0;  // the whole bag charge
  double taxRate = 0;  // a takeout ticket's rate; 0 on dine-in orders, taxed on their bill
  std::optional<std::string> createdByUid;
  std::optional<std::string> createdByName;
  std::optional<std::string> paidByUid;
  std::optional<std::string> paidByName;
  std::optional<std::string> voidedByUid;
  std::optional<std::string> voidedByName;
  std::optional<std::string> voidReason;
  std::optional<Instant> voidedAt;
  std::optional<std::string> shiftId;  // the business day it is filed under
  std::optional<Fulfilment> fulfilment;
  std::optional<Instant> readyAt;
  std::optional<Instant> collectedAt;
  std::optional<PaymentMethod> paymentMethod;
  std::optional<double> cashReceived;  // cash payments only

  // What copyWith may change; a member left empty keeps the current value, so copyWith can set
  // a field but never clear it. Members follow the order of the record's fields.
  struct Changes {
    std::optional<std::string> tableId = std::nullopt;
    std::optional<std::string> sessionId = std::nullopt;
    std::optional<std::vector<OrderItemModel>> items = std::nullopt;
    std::optional<std::string> note = std::nullopt;
    std::optional<OrderStatus> status = std::nullopt;
    std::optional<Instant> submittedAt = std::nullopt;
    std::optional<std::string> tableName = std::nullopt;
    std::optional<std::string> tableLocation = std::nullopt;
    std::optional<OrderPrintStatus> printStatus = std::nullopt;
    std::optional<Instant> printRequestedAt = std::nullopt;
    std::optional<Instant> printingStartedAt = std::nullopt;
    std::optional<Instant> printedAt = std::nullopt;
    std::optional<std::string> printClaimedByDeviceId = std::nullopt;
    std::optional<std::string> printCompletedByDeviceId = std::nullopt;
    std::optional<std::string> printError = std::nullopt;
    std::optional<TakeoutType> takeoutType = std::nullopt;
    std::optional<std::string> customerName = std::nullopt;
    std::optional<std::string> deliveryAddress = std::nullopt;
    std::optional<std::string> placeId = std::nullopt;
    std::optional<std::string> customerPhone = std::nullopt;
    std::optional<double> discountPercent = std::nullopt;
    std::optional<double> deliveryFee = std::nullopt;
    std::optional<std::int64_t> bagCount = std::nullopt;
    std::optional<double> bagFee = std::nullopt;
    std::optional<double> taxRate = std::nullopt;
    std::optional<std::string> createdByUid = std::nullopt;
    std::optional<std::string> createdByName = std::nullopt;
    std::optional<std::string> shiftId = std::nullopt;
    std::optional<Fulfilment> fulfilment = std::nullopt;
    std::optional<PaymentMethod> paymentMethod = std::nullopt;
    std::optional<double> cashReceived = std::nullopt;
  };

  static OrderModel fromMap(const StoredMap& map);
  StoredMap toMap() const;
  OrderModel copyWith(const Changes& changes) const;

  // Ledger text of a time, or null for nothing.
  static StoredMap timeValue(const std::optional<Instant>& time);

  // The subtotal: every line's total, before discount, tax and fees.
  double total() const;
  ChargeBreakdown chargesWithTaxRate(double rate) const;
  // A takeout ticket keeps the rate it was taxed at; a dine-in order shows today's rate.
  ChargeBreakdown chargesFor(double currentTaxRate) const;
  double grandTotal() const { return chargesWithTaxRate(taxRate).total(); }
  double discountAmount() const { return chargesWithTaxRate(taxRate).discountAmount(); }
  std::int64_t totalItems() const;
  bool hasItems() const { return !items.empty(); }

  std::optional<Instant> printClaimExpiresAt(std::chrono::microseconds staleTimeout) const;
  bool isPrintClaimable(Instant now, std::chrono::microseconds staleTimeout) const;
  Instant printActivityAt() const;
  std::optional<std::string> voidSummary() const;
  std::optional<Fulfilment> effectiveFulfilment() const;

  bool operator==(const OrderModel&) const = default;
};

}  // namespace quorvel

// Orders travel to the screens inside QVariant.
Q_DECLARE_METATYPE(quorvel::OrderModel)
