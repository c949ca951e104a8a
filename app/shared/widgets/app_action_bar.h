#pragma once

#include "shared/widgets/action_bar_layout.h"
#include "shared/widgets/app_action.h"
#include "shared/widgets/row_list.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>

namespace quorvel {

// A button of a bar's group (role appAction), keyed by its action.
struct ActionBarButton {
  QString key;  // the action's address when laid out
  QPointer<AppAction> action;
  bool operator==(const ActionBarButton&) const = default;
};

// The decisions behind AppActionBar.qml: which actions go where, how big the buttons are, when
// they are locked, and what a press does (the form check, the risky flow and its lock).
class AppActionBarModel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  // The bar's actions, written in QML as a list (`actions: [save, cancel]` or another list).
  Q_PROPERTY(QQmlListProperty<quorvel::AppAction> actions READ actionList NOTIFY actionsChanged FINAL)
  Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY lockChanged FINAL)
  Q_PROPERTY(Size size READ size WRITE setSize NOTIFY actionsChanged FINAL)
  Q_PROPERTY(bool locked READ locked NOTIFY lockChanged FINAL)
  Q_PROPERTY(bool riskLocked READ riskLocked NOTIFY lockChanged FINAL)
  // The buttons at the start and at the end, in order.
  Q_PROPERTY(quorvel::RowListModel* startActions READ startButtons CONSTANT FINAL)
  Q_PROPERTY(quorvel::RowListModel* endActions READ endButtons CONSTANT FINAL)
  Q_PROPERTY(bool column READ column NOTIFY actionsChanged FINAL)
  Q_PROPERTY(quorvel::AppAction* columnMain READ columnMain NOTIFY actionsChanged FINAL)
  Q_PROPERTY(Size rowSize READ rowSize NOTIFY actionsChanged FINAL)

 public:
  enum Size { Regular, Compact, Finishing, Icons };
  Q_ENUM(Size)

  explicit AppActionBarModel(QObject* parent = nullptr);
  ~AppActionBarModel() override;

  QList<QObject*> actions() const;
  // Lays out `actions` at once.
  void setActions(const QList<QObject*>& actions);
  QQmlListProperty<AppAction> actionList();
  bool busy() const { return busy_; }
  void setBusy(bool busy);
  Size size() const { return size_; }
  void setSize(Size size);
  bool riskLocked() const { return riskLocked_; }
  bool locked() const { return busy_ || riskLocked_; }

  QList<QObject*> startActions() const { return start_; }
  QList<QObject*> endActions() const { return end_; }
  RowList<ActionBarButton>* startButtons() const { return startButtons_.get(); }
  RowList<ActionBarButton>* endButtons() const { return endButtons_.get(); }
  // A finishing bar with one main action: the others in a regular row above, the main below.
  bool column() const { return columnMain_ != nullptr; }
  AppAction* columnMain() const { return columnMain_; }
  Size rowSize() const { return size_ == Finishing ? Regular : size_; }

  // Button metrics of a size, for the QML buttons. The size comes as a plain int: the QML
  // compiler cannot pass an enum of this type, and would leave every button's bindings to the
  // interpreter.
  Q_INVOKABLE int minHeight(int size) const { return actionBarMetrics(ActionBarSize(size)).minHeight; }
  Q_INVOKABLE int labelSize(int size) const;  // 0: the theme's own
  Q_INVOKABLE bool boldLabel(int size) const { return actionBarMetrics(ActionBarSize(size)).boldLabel; }
  Q_INVOKABLE int iconSize(int size) const { return actionBarMetrics(ActionBarSize(size)).iconSize; }
  Q_INVOKABLE int horizontalPadding(int size) const { return actionBarMetrics(ActionBarSize(size)).horizontalPadding; }
  Q_INVOKABLE int spacing(int size) const { return actionBarMetrics(ActionBarSize(size)).spacing; }

  Q_INVOKABLE bool isEnabled(QObject* action) const;
  // The label turns into a spinner: a busy bar's main and riskCheck buttons.
  Q_INVOKABLE bool showsSpinnerOnly(QObject* action) const;
  // A press from the button of `action` inside `barItem` (for the form and the dialogs).
  Q_INVOKABLE void press(QObject* action, QQuickItem* barItem);

  // The risky flow; public so tests can await it. Does nothing while one is running.
  QCoro::Task<void> runRisky(QPointer<AppAction> action, QPointer<QQuickItem> barItem);

  void classBegin() override {}
  void componentComplete() override;

 Q_SIGNALS:
  void actionsChanged();
  void lockChanged();

 private:
  // QML writes a list by clearing it and appending each action: the bar lays out the whole
  // list, once made and then once per change, so a kept action keeps its button.
  void listEdited();
  void layOutListed();
  enum class Announce { always, whenMoved };
  void relayout(Announce announce);
  void setRiskLocked(bool locked);
  QList<QPointer<AppAction>> actions_;
  // The list as QML wrote it, laid out by layOutListed.
  QList<QPointer<AppAction>> listed_;
  bool complete_ = false;
  bool layoutQueued_ = false;
  QList<QObject*> start_, end_;
  AppAction* columnMain_ = nullptr;
  bool busy_ = false;
  bool riskLocked_ = false;
  Size size_ = Regular;
  std::unique_ptr<RowList<ActionBarButton>> startButtons_;
  std::unique_ptr<RowList<ActionBarButton>> endButtons_;
};

}  // namespace quorvel
