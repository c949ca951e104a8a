#include "features/payments/presentation/payment_screen_model.h"

#include "core/data/business/business_settings_provider.h"
#include "core/format/money_format.h"
#include "core/providers/known.h"
#include "core/routes/app_routes.h"
#include "features/orders/providers/order_providers.h"
#include "features/tables/providers/floor_providers.h"
#include "shared/widgets/async_data_view.h"
#include "shared/widgets/provider_scope.h"

#include <QUrl>
#include <QVariantMap>

namespace quorvel {

QString settleableOrderCountText(int count) {
  return QString::number(count) + (count == 1 ? QStringLiteral(" order") : QStringLiteral(" orders"));
}

QString paymentRouteFor(const std::string& tableId) {
  return QStringLiteral("/tables?tableId=") +
         QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(tableId))) +
         QStringLiteral("&action=pay");
}

PaymentScreenModel::PaymentScreenModel(QObject* parent)
    : QObject(parent), fact_(std::make_unique<AsyncFact>()), go_([](QString route) { appRouter().navigate(route); }) {}

PaymentScreenModel::~PaymentScreenModel() = default;

void PaymentScreenModel::setView(QQuickItem* view) {
  if (view_ == view) return;
  view_ = view;
  Q_EMIT viewChanged();
}

void PaymentScreenModel::componentComplete() {
  if (ProviderContainer* container = provider_scope::containerOf(view_)) start(*container);
}

void PaymentScreenModel::start(ProviderContainer& container) {
  if (container_) return;
  container_ = &container;
  auto changed = [this](const auto&...) { recompute(); };
  subscriptions_.push_back(container.listen(settleableTablesProvider, changed));
  subscriptions_.push_back(container.listen(knownBusinessSettingsProvider, changed));
  recompute();
}

void PaymentScreenModel::recompute() {
  if (!container_ || container_->isDisposed()) return;
  const auto both =
      bothKnown(container_->read(settleableTablesProvider), container_->read(knownBusinessSettingsProvider));
  QVariantList cards;
  std::vector<std::string> ids;
  if (factState(both) == FactState::known) {
    const auto& [tables, settings] = both.value();
    const QString symbol = QString::fromStdString(settings.currencySymbol);
    for (const SettleableTable& row : tables) {
      cards.append(QVariantMap{{QStringLiteral("name"), QString::fromStdString(row.table.name)},
                               {QStringLiteral("orders"), settleableOrderCountText(row.orderCount)},
                               {QStringLiteral("amount"), formatMoney(row.total, symbol)}});
      ids.push_back(row.table.id);
    }
  }
  cards_ = cards;
  tableIds_ = std::move(ids);
  showAsyncValue(*fact_, both, [](const auto&) { return QVariant(true); });
  Q_EMIT changed();
}

void PaymentScreenModel::openCard(int index) {
  if (index < 0 || std::size_t(index) >= tableIds_.size()) return;
  if (go_) go_(paymentRouteFor(tableIds_[std::size_t(index)]));
}

void PaymentScreenModel::retry() {
  if (!container_ || container_->isDisposed()) return;
  retryFloor(*container_);
  container_->invalidate(businessSettingsProvider);
}

}  // namespace quorvel
