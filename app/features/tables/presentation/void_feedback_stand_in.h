#pragma once

// Stand-in for the payments page's void feedback and change notice, read by the table details
// until that feature lands: its names in their own namespace and only here, to be replaced by
// deleting this file. Narrow on purpose: the question's words, the run step with the outcome
// toast, and the change or shortfall after a cash bill as a toast.

#include "features/orders/models/order_enums.h"
#include "features/orders/models/order_model.h"
#include "shared/widgets/app_action.h"
#include "shared/widgets/app_notify.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quorvel::stand_in {

// "Void 1 order?" / "Void <n> orders?"; "<sum> · <dishes>. This can't be undone." (no sum
// without a symbol); "Void Order" / "Void <n> Orders".
RiskQuestion voidOrdersCheck(const std::vector<OrderModel>& orders, const std::optional<QString>& currencySymbol);

// Runs one void and shows its outcome; gives whether it went through.
QCoro::Task<bool> runVoid(AppNotifier notifier, std::function<QCoro::Task<VoidPrintOutcome>()> work,
                          QString failureText);

// After a cash bill: the change to give, or "Short by <amount>" as an error; nothing without cash.
void showChangeToGive(const std::function<void(NotifyKind::Value, QString)>& tell, const QString& currencySymbol, const QString& label,
                      std::optional<std::int64_t> cashReceivedPence, std::int64_t totalPence);

}  // namespace quorvel::stand_in
