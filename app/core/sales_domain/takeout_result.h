#pragma once

#include "core/sales_domain/order_enums.h"

#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

// What "Takeout Details" answers with.
struct TakeoutResult {
  TakeoutType takeoutType = TakeoutType::pickup;
  std::string customerName;                  // trimmed
  std::optional<std::string> customerPhone;  // trimmed, none when blank
  std::optional<std::string> deliveryAddress;  // delivery only
  std::optional<std::string> placeId;          // delivery only
  double discountPercent = 0;
  double deliveryFee = 0;  // 0 for pickup
  std::int64_t bagCount = 0;
  PaymentMethod paymentMethod = PaymentMethod::cash;
  std::optional<std::int64_t> cashReceivedPence;  // cash only, when an amount was typed
  QVariantMap toVariantMap() const;
  // The map toVariantMap gives, read back (the dialog's answer as the ordering screen gets it).
  static TakeoutResult fromVariantMap(const QVariantMap& map);
  bool operator==(const TakeoutResult&) const = default;
};

}  // namespace quorvel
