#pragma once

// The void feedback every void action shares (takeout counter, table order cards, closing a
// table visit, damaged records): the risk question, the reason prompt and the outcome toasts.

#include "core/providers/async_value.h"
#include "core/sales_domain/order_enums.h"
#include "shared/widgets/app_action.h"
#include "shared/widgets/app_notify.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

struct BusinessSettings;
struct OrderModel;

inline const QString kVoidReasonHint = QStringLiteral("e.g. wrong item, customer cancelled");

// The reason prompt of a void: the field's hint and an optional notice above it.
ReasonPrompt voidReason(QString hint = kVoidReasonHint, QString notice = {});

struct VoidCheckOptions {
  // The amount the question shows for one order; the order's subtotal when left out.
  std::function<double(const OrderModel&)> amountOf;
  std::optional<QString> title;
  std::optional<QString> confirmLabel;
};

// "Void 2 orders?" / "£12.50 · Chips, Cola. This can't be undone." / "Void 2 Orders", with the
// block icon. Without a currency symbol the amount is left out.
RiskQuestion voidOrdersCheck(const std::vector<OrderModel>& orders, const std::optional<QString>& currencySymbol,
                             const VoidCheckOptions& options = {});

// The distinct dish names in order of first appearance: "No dishes", "A, B, C", "A, B, C and 2 more".
QString dishesOf(const std::vector<OrderModel>& orders);

// Runs the void through the notifier, then shows its outcome; a failure shows only the error
// toast. Gives whether the void succeeded.
QCoro::Task<bool> runVoid(AppNotifier notifier, std::function<QCoro::Task<VoidPrintOutcome>()> work,
                          QString failureText);

struct VoidOutcomeToast {
  NotifyKind::Value kind = NotifyKind::Success;
  QString text;
  bool operator==(const VoidOutcomeToast&) const = default;
};
VoidOutcomeToast voidOutcomeToast(VoidPrintOutcome outcome);
void showVoidOutcome(const AppNotifier& notifier, VoidPrintOutcome outcome);

// The currency symbol once the business settings are known, else nothing.
std::optional<QString> knownCurrencySymbol(const AsyncValue<BusinessSettings>& settings);

}  // namespace quorvel
