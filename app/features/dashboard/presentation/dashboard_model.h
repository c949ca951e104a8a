#pragma once

#include "core/providers/providers.h"
#include "features/dashboard/models/dashboard_figures.h"
#include "features/dashboard/presentation/dashboard_texts.h"
#include "shared/widgets/row_list.h"

#include "core/data/business/business_settings_provider.h"
#include "features/compliance/takings/takings_providers.h"
#include "features/orders/providers/order_providers.h"
#include "features/shifts/providers/business_today_provider.h"
#include "features/tables/providers/floor_providers.h"
#include "features/tables/providers/open_visits_provider.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace quorvel {

// The dashboard's brain: one state over its seven values (any failed: the failed view; else any
// loading: the loading view), the figures and rows, and the "No business day open" strip.
class DashboardModel : public quorvel::ScreenModel {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(quorvel::DashboardTexts* texts READ texts CONSTANT)
  // Each group is told only when one of its values changed.
  Q_PROPERTY(int loadState READ loadState NOTIFY loadStateChanged)  // 0 loading, 1 known, 2 failed
  Q_PROPERTY(QString errorTitle READ errorTitle CONSTANT)
  Q_PROPERTY(QString errorText READ errorText NOTIFY loadStateChanged)
  Q_PROPERTY(bool showNoDayStrip READ showNoDayStrip NOTIFY openDayChanged)
  Q_PROPERTY(QString sales READ sales NOTIFY figuresChanged)
  Q_PROPERTY(QString orders READ orders NOTIFY figuresChanged)
  Q_PROPERTY(QString openTables READ openTables NOTIFY figuresChanged)
  Q_PROPERTY(QString kitchenQueue READ kitchenQueue NOTIFY figuresChanged)
  // Roles: id, name, lines, statusWord, statusColour.
  Q_PROPERTY(quorvel::RowListModel* recentOrders READ recentOrders CONSTANT)
  // Roles: id, name, line.
  Q_PROPERTY(quorvel::RowListModel* activeTables READ activeTables CONSTANT)
 public:
  explicit DashboardModel(QObject* parent = nullptr);
  ~DashboardModel() override;


  int loadState() const { return state_; }
  DashboardTexts* texts() const { return texts_; }
  QString errorTitle() const { return DashboardTexts::loadFailedTitle(); }
  QString errorText() const { return errorText_; }
  bool showNoDayStrip() const { return showNoDayStrip_; }
  const DashboardFigures& figures() const { return figures_; }
  QString sales() const { return figures_.sales; }
  QString orders() const { return figures_.orders; }
  QString openTables() const { return figures_.openTables; }
  QString kitchenQueue() const { return figures_.kitchenQueue; }
  RowList<DashboardOrderRow>* recentOrders() const { return recentOrders_.get(); }
  RowList<DashboardTableRow>* activeTables() const { return activeTables_.get(); }

  Q_INVOKABLE bool sideBySideAt(double width) const { return dashboardCardsSideBySide(width); }
  Q_INVOKABLE void retry();

  // Recomputes now (the page does it after every change; the bench times it).
  void recompute();

 Q_SIGNALS:
  void loadStateChanged();
  void openDayChanged();
  void figuresChanged();

 private:
  void scheduleRecompute();

  bool posted_ = false;
  int state_ = 0;
  QString errorText_;
  bool showNoDayStrip_ = false;
  DashboardFigures figures_;
  DashboardRowMemo rowMemo_;
  std::unique_ptr<RowList<DashboardOrderRow>> recentOrders_;
  std::unique_ptr<RowList<DashboardTableRow>> activeTables_;
  DashboardTexts* texts_ = new DashboardTexts(this);
  // Any change recomputes once the container has told everyone; a new container at once.
  WatchedOf<decltype(openDayProvider)> openDay_{*this, openDayProvider, [this] { scheduleRecompute(); }};
  WatchedOf<decltype(todayTakingsProvider)> takings_{*this, todayTakingsProvider, [this] { scheduleRecompute(); }};
  WatchedOf<decltype(knownBusinessSettingsProvider)> settings_{*this, knownBusinessSettingsProvider,
                                                              [this] { scheduleRecompute(); }};
  WatchedOf<decltype(floorTablesProvider)> tables_{*this, floorTablesProvider, [this] { scheduleRecompute(); }};
  WatchedOf<decltype(openVisitsProvider)> visits_{*this, openVisitsProvider, [this] { scheduleRecompute(); }};
  WatchedOf<decltype(openTablesOnFloorProvider)> openCount_{*this, openTablesOnFloorProvider, [this] { scheduleRecompute(); }};
  WatchedOf<decltype(confirmedOrdersProvider)> orders_{*this, confirmedOrdersProvider, [this] { scheduleRecompute(); }};
  ContainerBound started_{*this, [this](ProviderContainer&) { recompute(); }};
};

}  // namespace quorvel
