/*
 * Gathers the dashboard's watched values into one load state, an error text, the strip flag, the
 * four figures and the two row lists. A change in a watched value posts a recompute, which reads
 * all the values again, settles the state, and builds new figures only when the six combined facts
 * are known. Signals go out last, after every field is in place, so a handler reads a consistent
 * model.
 */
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

#include <tuple>

namespace quorvel {

// Both lists are built before the watchers and `started_`, which the class declares after them, so
// a recompute begun from there finds the lists ready.
DashboardModel::DashboardModel(QObject* parent)
    : ScreenModel(parent),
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

// Changes that arrive together share one recompute: the first sets `posted_` and the rest return
// early. The timer is bound to this object, so it is dropped if the model is destroyed first.
void DashboardModel::scheduleRecompute() {
  if (posted_) return;
  posted_ = true;
  QTimer::singleShot(0, this, [this] {
    // Already false when a direct recompute ran after the post and read the values itself.
    if (posted_) recompute();
  });
}

void DashboardModel::recompute() {
  // A recompute now stands for one that was posted.
  posted_ = false;
  // `posted_` is cleared before this return, so a later change can still post.
  if (!container()) return;
  const int stateBefore = state_;
  const QString errorBefore = errorText_;
  const bool stripBefore = showNoDayStrip_;
  const auto figuresShown = [this] {
    return std::make_tuple(figures_.sales, figures_.orders, figures_.openTables, figures_.kitchenQueue);
  };
  const auto figuresBefore = figuresShown();
  const auto& openDay = openDay_.value();
  // The strip needs a known answer of "no day". The open day stays out of the facts below, so its
  // loading or failure hides the strip without touching `state_`.
  showNoDayStrip_ = factState(openDay) == FactState::known && !openDay.value();

  const auto& takings = takings_.value();
  const auto& settings = settings_.value();
  const auto& tables = tables_.value();
  const auto& visits = visits_.value();
  const auto& openCount = openCount_.value();
  const auto& orders = orders_.value();
  // The nesting of the combined fact: the first failure in this order is the one shown.
  const std::vector<std::pair<FactState, const CaughtError*>> facts = {
      {factState(takings), takings.errorOrNull()}, {factState(settings), settings.errorOrNull()},
      {factState(tables), tables.errorOrNull()},   {factState(visits), visits.errorOrNull()},
      {factState(openCount), openCount.errorOrNull()}, {factState(orders), orders.errorOrNull()}};
  // A failure outranks loading wherever it stands in the list: takings loading with orders failed
  // gives 2, not 0.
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
  // While loading or failed, `figures_` keeps its last values, and the lists below receive the
  // same rows again.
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
  // A handler may destroy the model, so `self` is tested before each later read of a member.
  const QPointer<DashboardModel> self(this);
  if (state_ != stateBefore || errorText_ != errorBefore) Q_EMIT loadStateChanged();
  if (self && showNoDayStrip_ != stripBefore) Q_EMIT openDayChanged();
  if (self && figuresShown() != figuresBefore) Q_EMIT figuresChanged();
}

// Leaves `state_` alone: the view changes only when the watched values do and a recompute follows.
void DashboardModel::retry() {
  ProviderContainer* c = container();
  if (!c) return;
  retryFloor(*c);
  retryOrderList(*c);
  c->invalidate(todayTakingsProvider);
  c->invalidate(businessSettingsProvider);
}

}  // namespace quorvel
