#include "features/dashboard/presentation/dashboard_model.h"

#include "core/data/business/business_settings_provider.h"
#include "core/errors/error_messages.h"
#include "core/format/money.h"
#include "core/providers/known.h"
#include "features/compliance/takings/takings_providers.h"
#include "features/orders/providers/order_providers.h"
#include "features/shifts/providers/business_today_provider.h"
#include "features/tables/providers/floor_providers.h"
#include "features/tables/providers/open_visits_provider.h"
#include "shared/widgets/provider_scope.h"

#include <QTimer>

namespace quorvel {

DashboardModel::DashboardModel(QObject* parent)
    : QObject(parent),
      recentOrders_(std::make_unique<RowList<DashboardOrderRow>>(
          std::vector<RowRole<DashboardOrderRow>>{
              {"id", [](const DashboardOrderRow& r) { return QVariant(r.id); }},
              {"name", [](const DashboardOrderRow& r) { return QVariant(r.name); }},
              {"lines", [](const DashboardOrderRow& r) { return QVariant(r.lines); }},
              {"statusWord", [](const DashboardOrderRow& r) { return QVariant(r.statusWord); }},
              {"statusColour", [](const DashboardOrderRow& r) { return QVariant(r.statusColour); }}},
          [](const DashboardOrderRow& r) { return r.id; }, this)),
      activeTables_(std::make_unique<RowList<DashboardTableRow>>(
          std::vector<RowRole<DashboardTableRow>>{
              {"id", [](const DashboardTableRow& r) { return QVariant(r.id); }},
              {"name", [](const DashboardTableRow& r) { return QVariant(r.name); }},
              {"line", [](const DashboardTableRow& r) { return QVariant(r.line); }}},
          [](const DashboardTableRow& r) { return r.id; }, this)) {}

DashboardModel::~DashboardModel() = default;

void DashboardModel::setView(QQuickItem* view) {
  if (view_ == view) return;
  view_ = view;
  Q_EMIT changed();
}

void DashboardModel::componentComplete() {
  if (ProviderContainer* container = provider_scope::containerOf(view_)) start(*container);
}

void DashboardModel::start(ProviderContainer& container) {
  if (container_) return;
  container_ = &container;
  auto changed = [this](const auto&...) { scheduleRecompute(); };
  subscriptions_.push_back(container.listen(openDayProvider, changed));
  subscriptions_.push_back(container.listen(todayTakingsProvider, changed));
  subscriptions_.push_back(container.listen(knownBusinessSettingsProvider, changed));
  subscriptions_.push_back(container.listen(floorTablesProvider, changed));
  subscriptions_.push_back(container.listen(openVisitsProvider, changed));
  subscriptions_.push_back(container.listen(openTablesOnFloorProvider, changed));
  subscriptions_.push_back(container.listen(confirmedOrdersProvider, changed));
  recompute();
}

void DashboardModel::scheduleRecompute() {
  if (posted_) return;
  posted_ = true;
  QTimer::singleShot(0, this, [this] {
    posted_ = false;
    recompute();
  });
}

void DashboardModel::recompute() {
  if (!container_ || container_->isDisposed()) return;
  ProviderContainer& c = *container_;
  const auto openDay = c.read(openDayProvider);
  showNoDayStrip_ = factState(openDay) == FactState::known && !openDay.value();

  const auto takings = c.read(todayTakingsProvider);
  const auto settings = c.read(knownBusinessSettingsProvider);
  const auto tables = c.read(floorTablesProvider);
  const auto visits = c.read(openVisitsProvider);
  const auto openCount = c.read(openTablesOnFloorProvider);
  const auto orders = c.read(confirmedOrdersProvider);
  // The nesting of the combined fact: the first failure in this order is the one shown.
  const std::vector<std::pair<FactState, const CaughtError*>> facts = {
      {factState(takings), takings.errorOrNull()}, {factState(settings), settings.errorOrNull()},
      {factState(tables), tables.errorOrNull()},   {factState(visits), visits.errorOrNull()},
      {factState(openCount), openCount.errorOrNull()}, {factState(orders), orders.errorOrNull()}};
  state_ = 1;
  errorText_.clear();
  for (const auto& [state, error] : facts) {
    if (state == FactState::failed) {
      state_ = 2;
      errorText_ = friendlyError(error ? error->error : nullptr, DashboardTexts::tryAgainHint());
      break;
    }
  }
  if (state_ == 1) {
    for (const auto& [state, error] : facts) {
      if (state == FactState::loading) state_ = 0;
    }
  }
  if (state_ == 1) {
    DashboardInputs inputs;
    inputs.revenuePence = Money::pence(takings.value().revenue);
    inputs.liveOrders = takings.value().figures.orders.size();
    inputs.openTables = openCount.value();
    inputs.currencySymbol = QString::fromStdString(settings.value().currencySymbol);
    inputs.tables = &tables.value();
    inputs.visits = &visits.value();
    inputs.confirmedOrders = &orders.value().vector();
    inputs.rowMemo = &rowMemo_;
    figures_ = dashboardFigures(inputs);
  }
  recentOrders_->replace(figures_.recentOrders);
  activeTables_->replace(figures_.activeTables);
  Q_EMIT changed();
}

void DashboardModel::retry() {
  if (!container_ || container_->isDisposed()) return;
  retryFloor(*container_);
  retryOrderList(*container_);
  container_->invalidate(todayTakingsProvider);
  container_->invalidate(businessSettingsProvider);
}

}  // namespace quorvel
