#pragma once

// The decisions of the payment dialog of a table, apart from any window: discount presets and
// the discount field's problem, whether bags are offered, the charges, and what "Complete
// Payment" gives: the payment asked for, or what keeps the dialog open.

#include "core/data/business/business_settings.h"
#include "core/sales_domain/charge_breakdown.h"
#include "core/sales_domain/order_enums.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorvel {

struct SessionPaymentResult {
  double discountPercent = 0;
  std::int64_t bagCount = 0;
  std::optional<std::int64_t> cashReceivedPence;  // cash only, none when the field was left empty
  PaymentMethod method = PaymentMethod::cash;
  bool operator==(const SessionPaymentResult&) const = default;
};

class SessionPaymentForm {
 public:
  SessionPaymentForm(std::size_t orderCount, double subtotal, double discountLimitPercent, BusinessSettings settings);

  QString message() const;  // "<n> order(s) · Subtotal <amount>"

  bool showsDiscount() const { return discountLimit_ > 0; }
  struct Chip {
    QString label;  // "10%"
    double percent = 0;
    bool selected = false;
  };
  std::vector<Chip> discountChips() const;
  void pickChip(const Chip& chip);
  std::optional<QString> discountProblem() const;

  bool showsBags() const { return settings_.bagFeePerBag > 0; }
  ChargeBreakdown charges() const;

  // "Complete Payment": the payment, or the discount field to bring into view, or a toast.
  struct ShowDiscountField {
    bool operator==(const ShowDiscountField&) const = default;
  };
  struct Toast {
    QString text;
    bool operator==(const Toast&) const = default;
  };
  using Completion = std::variant<SessionPaymentResult, ShowDiscountField, Toast>;
  Completion complete() const;

  // What staff typed and chose; every dialog starts empty.
  QString discountText;
  QString cashText;
  std::int64_t bagCount = 0;
  std::optional<PaymentMethod> method;

 private:
  std::size_t orderCount_;
  double subtotal_;
  double discountLimit_;
  BusinessSettings settings_;
};

}  // namespace quorvel
