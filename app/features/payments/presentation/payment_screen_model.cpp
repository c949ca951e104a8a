/*
 * Lists the tables ready to settle as cards and sends a tapped card to its table's payment route.
 * A change in the tables or the business settings runs recompute, which replaces the cards, then
 * updates the fact, then emits changed. retry asks for both inputs again.
 */
#include "features/payments/presentation/payment_screen_model.h"

#include "core/data/business/business_settings_provider.h"
#include "core/format/money_format.h"
#include "core/providers/known.h"
#include "core/routes/app_routes.h"
#include "features/orders/providers/order_providers.h"
#include "features/tables/providers/floor_providers.h"
#include "shared/widgets/async_data_view.h"

#include <QUrl>

namespace quorvel {

QString settleableOrderCountText(int count) {
  return QString::number(count) + (count == 1 ? QStringLiteral(" order") : QStringLiteral(" orders"));
}

QString paymentRouteFor(const std::string& tableId) {
  // Encoding keeps a character such as "&" in an id from ending the query value: "a&b" is sent as
  // "a%26b".
  return QStringLiteral("/tables?tableId=") +
         QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(tableId))) +
         QStringLiteral("&action=pay");
}

PaymentScreenModel::PaymentScreenModel(QObject* parent)
    : ScreenModel(parent),
      fact_(std::make_unique<AsyncFact>()),
      cards_(std::make_unique<RowList<PaymentCard>>(
          std::vector<RowRole<PaymentCard>>{
              {"tableId", [](const PaymentCard& c) { return QVariant(QString::fromStdString(c.tableId)); }},
              {"name", [](const PaymentCard& c) { return QVariant(c.name); }},
              {"orders", [](const PaymentCard& c) { return QVariant(c.orders); }},
              {"amount", [](const PaymentCard& c) { return QVariant(c.amount); }}},
          [](const PaymentCard& c) { return QString::fromStdString(c.tableId); }, this)),
      go_([](QString route) { appRouter().navigate(route); }) {}

PaymentScreenModel::~PaymentScreenModel() = default;

void PaymentScreenModel::recompute() {
  // An amount needs the currency symbol from the settings, so no card is built until both inputs
  // are known.
  const auto both = bothKnown(tables_.value(), settings_.value());
  std::vector<PaymentCard> cards;
  if (factState(both) == FactState::known) {
    const auto& [tables, settings] = both.value();
    const QString symbol = QString::fromStdString(settings.currencySymbol);
    for (const SettleableTable& row : tables)
      cards.push_back({row.table.id, QString::fromStdString(row.table.name), settleableOrderCountText(row.orderCount),
                       formatMoney(row.total, symbol)});
  }
  // This also runs while loading or after a failure, when the empty vector clears the old cards.
  cards_->replace(std::move(cards));
  // The fact only tells loading, failed or known. The rows travel through cards_, hence the plain
  // true.
  showAsyncValue(*fact_, both, [](const auto&) { return QVariant(true); });
  Q_EMIT changed();
}

void PaymentScreenModel::openCard(int index) {
  const PaymentCard* card = cards_->at(index);
  if (card && go_) go_(paymentRouteFor(card->tableId));
}

void PaymentScreenModel::retry() {
  ProviderContainer* found = container();
  if (!found) return;
  retryFloor(*found);
  found->invalidate(businessSettingsProvider);
}

}  // namespace quorvel
