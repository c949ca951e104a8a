/*
 * Turns typed discount, bag and cash entries into charges and, on completion, into a payment or a
 * reason to stay open. The texts are kept as typed and parsed on demand, so the chips, the
 * discount problem, the charges and the completion all read the same current fields. Nothing
 * derived is stored, so the fields may be set in any order.
 */
#include "features/tables/services/session_payment_form.h"

#include "core/format/money_format.h"
#include "core/format/percent_format.h"
#include "core/sales_domain/cash_received.h"
#include "features/auth/services/sales_permissions.h"

namespace quorvel {

SessionPaymentForm::SessionPaymentForm(std::size_t orderCount, double subtotal, double discountLimitPercent,
                                       BusinessSettings settings)
    : orderCount_(orderCount),
      subtotal_(subtotal),
      discountLimit_(discountLimitPercent),
      settings_(std::move(settings)) {}

QString SessionPaymentForm::message() const {
  return QString::number(orderCount_) + (orderCount_ == 1 ? QStringLiteral(" order") : QStringLiteral(" orders")) +
         QStringLiteral(" \u00B7 Subtotal ") + formatMoney(subtotal_, QString::fromStdString(settings_.currencySymbol));
}

std::vector<SessionPaymentForm::Chip> SessionPaymentForm::discountChips() const {
  std::vector<Chip> chips;
  if (!showsDiscount()) return chips;
  // Selection compares text, not value: the preset's number written another way leaves its chip
  // unselected.
  for (double preset : discountPresetsWithin(discountLimit_))
    chips.push_back({formatPercent(preset), preset, discountText.trimmed() == formatPercentNumber(preset)});
  return chips;
}

void SessionPaymentForm::pickChip(const Chip& chip) { discountText = formatPercentNumber(chip.percent); }

std::optional<QString> SessionPaymentForm::discountProblem() const {
  // Without a limit there is no discount field, and the discount sent is 0.
  if (!showsDiscount()) return std::nullopt;
  return discountInputProblem(discountText, discountLimit_);
}

ChargeBreakdown SessionPaymentForm::charges() const {
  // With no discount field, whatever discountText holds counts as 0.
  return ChargeBreakdown::compute({subtotal_, showsDiscount() ? discountFromInput(discountText) : 0.0,
                                   settings_.taxRate, ChargeBreakdown::bagFeeFor(bagCount, settings_.bagFeePerBag), 0});
}

SessionPaymentForm::Completion SessionPaymentForm::complete() const {
  // The discount is checked first because the total that the cash is held against depends on it.
  if (discountProblem()) return ShowDiscountField{};
  // Must come before the lines below, which read *method.
  if (!method) return Toast{QStringLiteral("Choose Cash or Card.")};
  std::optional<std::int64_t> cash;
  if (*method == PaymentMethod::cash) {
    if (auto problem = cashReceivedProblem(QString::fromStdString(settings_.currencySymbol), cashText,
                                           charges().totalPence()))
      return Toast{*problem};
    // Stays none for a card payment, even when cashText still holds something.
    cash = cashReceivedPenceOf(cashText);
  }
  return SessionPaymentResult{showsDiscount() ? discountFromInput(discountText) : 0.0,
                              showsBags() ? bagCount : 0, cash, *method};
}

}  // namespace quorvel
