#pragma once

#include "core/providers/providers.h"
#include "features/dashboard/models/dashboard_figures.h"
#include "features/dashboard/presentation/dashboard_texts.h"
#include "shared/widgets/row_list.h"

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
class DashboardModel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(quorvel::DashboardTexts* texts READ texts CONSTANT)
  Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY changed)
  Q_PROPERTY(int loadState READ loadState NOTIFY changed)  // 0 loading, 1 known, 2 failed
  Q_PROPERTY(QString errorTitle READ errorTitle CONSTANT)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(bool showNoDayStrip READ showNoDayStrip NOTIFY changed)
  Q_PROPERTY(QString sales READ sales NOTIFY changed)
  Q_PROPERTY(QString orders READ orders NOTIFY changed)
  Q_PROPERTY(QString openTables READ openTables NOTIFY changed)
  Q_PROPERTY(QString kitchenQueue READ kitchenQueue NOTIFY changed)
  // Roles: id, name, lines, statusWord, statusColour.
  Q_PROPERTY(quorvel::RowListModel* recentOrders READ recentOrders CONSTANT)
  // Roles: id, name, line.
  Q_PROPERTY(quorvel::RowListModel* activeTables READ activeTables CONSTANT)
 public:
  explicit DashboardModel(QObject* parent = nullptr);
  ~DashboardModel() override;

  QQuickItem* view() const { return view_; }
  void setView(QQuickItem* view);
  void start(ProviderContainer& container);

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

  void classBegin() override {}
  void componentComplete() override;

 Q_SIGNALS:
  void changed();

 private:
  void scheduleRecompute();

  QPointer<QQuickItem> view_;
  ProviderContainer* container_ = nullptr;
  std::vector<ProviderSubscription> subscriptions_;
  bool posted_ = false;
  int state_ = 0;
  QString errorText_;
  bool showNoDayStrip_ = false;
  DashboardFigures figures_;
  DashboardRowMemo rowMemo_;
  std::unique_ptr<RowList<DashboardOrderRow>> recentOrders_;
  std::unique_ptr<RowList<DashboardTableRow>> activeTables_;
  DashboardTexts* texts_ = new DashboardTexts(this);
};

}  // namespace quorvel
