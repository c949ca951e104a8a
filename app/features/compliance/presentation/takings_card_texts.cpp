/*
 * Writes one day's takings out as the finished strings of a card, then arranges three of the
 * figures as tiles. Amounts are formatted with the caller's symbol, and cash and card are also
 * kept as whole pence to weigh the bar.
 */
#include "features/compliance/presentation/takings_card_texts.h"

#include "core/format/money_format.h"
#include "features/compliance/presentation/compliance_texts.h"

#include <cmath>

namespace quorvel {

namespace {

// The words are read as Latin-1, so they can't hold characters outside it.
QString countOf(std::int64_t n, const char* one, const char* many) {
  return QString::number(n) + QLatin1Char(' ') + QString::fromLatin1(n == 1 ? one : many);
}

}  // namespace

TakingsCardTexts takingsCardTexts(const DayTakings& t, const QString& symbol) {
  TakingsCardTexts texts;
  texts.total = formatMoney(t.revenue, symbol);
  texts.cash = QStringLiteral("Cash ") + formatMoney(t.cash, symbol);
  texts.card = QStringLiteral("Card ") + formatMoney(t.card, symbol);
  // Rounded, not cut: 0.29 * 100 comes to just under 29 in floating point, and a plain cast would
  // give 28.
  texts.cashPence = std::llround(t.cash * 100);
  texts.cardPence = std::llround(t.card * 100);
  texts.voidsAmount = formatMoney(t.voidedAmount, symbol);
  texts.voidsCount = countOf(t.voidedOrders, "order", "orders");
  texts.refundsAmount = formatMoney(t.refundedAmount, symbol);
  texts.refundsCount = countOf(t.refundedTakeout, "ticket", "tickets");
  texts.discounts = formatMoney(t.discountsGiven, symbol);
  // The sum picks the singular or plural. One dine-in order and no takeout give "1 paid order ·
  // tables 1 · takeout 0", so the figure after "tables" counts orders, not tables.
  const std::int64_t paid = t.paidDineInOrders + t.paidTakeout;
  texts.ordersLine = QString::number(paid) + QStringLiteral(" paid ") +
                     (paid == 1 ? QStringLiteral("order") : QStringLiteral("orders")) + QStringLiteral(" · tables ") +
                     QString::number(t.paidDineInOrders) + QStringLiteral(" · takeout ") +
                     QString::number(t.paidTakeout);
  return texts;
}

std::vector<TakingsTile> takingsTiles(const TakingsCardTexts& texts) {
  return {{QStringLiteral("voids"), ComplianceTexts::voids(), texts.voidsAmount, texts.voidsCount},
          {QStringLiteral("refunds"), ComplianceTexts::refunds(), texts.refundsAmount, texts.refundsCount},
          {QStringLiteral("discounts"), ComplianceTexts::discountsGiven(), texts.discounts, QString()}};
}

int takingsTileColumns(double width) { return width >= 480 ? 3 : 1; }

}  // namespace quorvel
