#pragma once

// The payment controls every place that takes or shows a payment reuses: the bill breakdown's
// lines, the "Paid by" choice and the change to give after a cash payment.

#include "core/sales_domain/order_enums.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/row_list.h"

#include <QPointer>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QQuickItem;

namespace quorvel {

struct ChargeBreakdown;

// One line of a bill breakdown as shown: the discount with a minus, the total in bold.
struct BillBreakdownLine {
  QString label;
  QString amount;
  bool total = false;
  std::int64_t pence = 0;  // as shown: the discount below zero
  QString key;             // the line's kind ("subtotal", "discount", ...): one of each per bill
  bool operator==(const BillBreakdownLine&) const = default;
};
std::vector<BillBreakdownLine> billBreakdownLines(const ChargeBreakdown& breakdown, std::int64_t bagCount,
                                                  const QString& currencySymbol);

// The lines as BillBreakdown.qml draws them (roles label, amount, pence, total), keyed by kind so a
// changed amount updates its own row.
using BillBreakdownList = RowList<BillBreakdownLine>;
std::unique_ptr<BillBreakdownList> newBillBreakdownList(QObject* parent);

// "Choose Cash or Card." while no method is chosen, else empty.
QString paymentMethodError(std::optional<PaymentMethod> method);

// What a cash payment comes to once it is recorded.
struct NoChangeToGive {
  bool operator==(const NoChangeToGive&) const = default;
};
struct CashChangeNoticeText {
  QString title;         // "Paid · Table 4"
  QString change;        // the change to give
  QString cashReceived;
  QString total;
  bool operator==(const CashChangeNoticeText&) const = default;
};
struct CashShortToast {
  QString text;  // "Short by £2.50"
  bool operator==(const CashShortToast&) const = default;
};
using ChangeToGive = std::variant<NoChangeToGive, CashChangeNoticeText, CashShortToast>;

ChangeToGive changeToGiveOf(const QString& currencySymbol, const QString& paidLabel,
                            std::optional<std::int64_t> cashReceivedPence, std::int64_t totalPence);

// After a cash payment: the change notice over `context` while it is still shown, the short
// amount as an error toast through `notifier`, or nothing (no cash, exact cash).
void showChangeToGive(QPointer<QQuickItem> context, const QString& currencySymbol, const AppNotifier& notifier,
                      const QString& paidLabel, std::optional<std::int64_t> cashReceivedPence, std::int64_t totalPence);

}  // namespace quorvel
