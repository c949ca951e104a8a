/*
 * Keeps the payment method to cash, card or none, turning other numbers into none, and derives the
 * error from it through an optional.
 */
#include "features/payments/presentation/payment_method_choice_model.h"

#include "shared/widgets/payment_controls.h"

namespace quorvel {

void PaymentMethodChoiceModel::setMethod(int method) {
  if (method != Cash && method != Card) method = NoMethod;
  if (method_ == method) return;
  method_ = method;
  Q_EMIT changed();
}

QString PaymentMethodChoiceModel::error() const {
  return paymentMethodError(method_ == NoMethod ? std::nullopt : std::optional(PaymentMethod(method_)));
}

}  // namespace quorvel
