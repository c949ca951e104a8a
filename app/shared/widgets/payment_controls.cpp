/*
 * Prepares what payment screens show: the lines of a bill, the missing-method message and the
 * change after cash. Amounts stay in whole pence until penceText formats them. changeToGiveOf only
 * decides the outcome, and showChangeToGive acts on it with a toast, a notice or nothing, so the
 * decision can be checked without a window.
 */
#include "shared/widgets/payment_controls.h"

#include "core/format/money_format.h"
#include "core/sales_domain/breakdown_rows.h"
#include "core/sales_domain/cash_balance.h"
#include "core/sales_domain/cash_received.h"
#include "core/sales_domain/charge_breakdown.h"
#include "shared/widgets/app_dialog.h"

#include <QQuickItem>
#include <QVariantMap>

namespace quorvel {

namespace {

// Pence become a decimal amount only for display: 250 is passed on as 2.5.
QString penceText(std::int64_t pence, const QString& symbol) { return formatMoney(double(pence) / 100.0, symbol); }

// Takes its arguments by value, since the caller returns while the notice may still be open and
// the coroutine needs its own copies.
QCoro::Task<void> openChangeNotice(QPointer<QQuickItem> context, QVariantMap properties) {
  co_await showAppNotice(context, {QStringLiteral("Quorvel.Kit"), QStringLiteral("CashChangeNotice")}, std::move(properties));
}

}  // namespace

std::vector<BillBreakdownLine> billBreakdownLines(const ChargeBreakdown& breakdown, std::int64_t bagCount,
                                                  const QString& currencySymbol) {
  std::vector<BillBreakdownLine> lines;
  // A row marked negative is shown below zero whichever sign its pence carry: 250 and -250 both
  // become -250. Other rows keep their sign.
  for (const BreakdownRow& row : breakdownRows(breakdown, bagCount)) {
    // formatMoney shows no sign on an amount that is 0 in pence, so a tiny discount reads 0.00.
    const std::int64_t shown = row.negative ? -(row.pence < 0 ? -row.pence : row.pence) : row.pence;
    lines.push_back({QString::fromStdString(row.label), penceText(shown, currencySymbol),
                     row.kind == BreakdownRowKind::total, shown, QString::fromLatin1(breakdownKindName(row.kind))});
  }
  return lines;
}

std::unique_ptr<BillBreakdownList> newBillBreakdownList(QObject* parent) {
  // The key is used for matching rows and is not a role, so QML can't read it. The pence are cast
  // to qint64 because std::int64_t is a different type on some platforms, while QVariant has a
  // constructor for qint64.
  return std::make_unique<BillBreakdownList>(
      std::vector<RowRole<BillBreakdownLine>>{
          {"label", [](const BillBreakdownLine& line) { return QVariant(line.label); }},
          {"amount", [](const BillBreakdownLine& line) { return QVariant(line.amount); }},
          {"pence", [](const BillBreakdownLine& line) { return QVariant(qint64(line.pence)); }},
          {"total", [](const BillBreakdownLine& line) { return QVariant(line.total); }}},
      [](const BillBreakdownLine& line) { return line.key; }, parent);
}

QString paymentMethodError(std::optional<PaymentMethod> method) {
  return method ? QString() : QStringLiteral("Choose Cash or Card.");
}

// For a total of 1750 pence, 2000 received leaves 250 of change and gives the notice, 1500 is 250
// short and gives the toast, and 1750 gives nothing to show.
ChangeToGive changeToGiveOf(const QString& currencySymbol, const QString& paidLabel,
                            std::optional<std::int64_t> cashReceivedPence, std::int64_t totalPence) {
  // No cash amount means there is nothing to compare, which differs from 0 received: that goes on
  // to the balance.
  if (!cashReceivedPence) return NoChangeToGive{};
  const CashBalance balance = cashBalanceOf(*cashReceivedPence, totalPence);
  if (const auto* missing = std::get_if<CashShort>(&balance)) {
    return CashShortToast{cashShortWords(missing->pence, currencySymbol)};
  }
  // The short case has returned above, so std::get can't meet the wrong alternative here.
  const std::int64_t change = std::get<CashChange>(balance).pence;
  if (change == 0) return NoChangeToGive{};
  return CashChangeNoticeText{QStringLiteral("Paid \u00B7 ") + paidLabel, penceText(change, currencySymbol),
                              penceText(*cashReceivedPence, currencySymbol), penceText(totalPence, currencySymbol)};
}

void showChangeToGive(QPointer<QQuickItem> context, const QString& currencySymbol, const AppNotifier& notifier,
                      const QString& paidLabel, std::optional<std::int64_t> cashReceivedPence, std::int64_t totalPence) {
  const ChangeToGive outcome = changeToGiveOf(currencySymbol, paidLabel, cashReceivedPence, totalPence);
  if (const auto* toast = std::get_if<CashShortToast>(&outcome)) {
    notifier.error(toast->text);
  } else if (const auto* notice = std::get_if<CashChangeNoticeText>(&outcome)) {
    // The pointer clears itself when its item is destroyed, and the notice has nothing to open
    // over then. The toast above does not need the item.
    if (!context) return;
    // Not awaited, so this function returns while the notice is open.
    openChangeNotice(context, QVariantMap{{QStringLiteral("title"), notice->title},
                                          {QStringLiteral("changeText"), notice->change},
                                          {QStringLiteral("cashReceivedText"), notice->cashReceived},
                                          {QStringLiteral("totalText"), notice->total}});
  }
}

}  // namespace quorvel
