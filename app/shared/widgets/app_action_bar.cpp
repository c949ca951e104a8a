/*
 * Sorts a bar's actions into a start group, an end group and, for a finishing bar, a main action
 * of its own, and decides when the buttons lock and what a press does. Edits from QML change
 * listed_ and reach setActions in one later pass, while a direct call to setActions lays out at
 * once. Anything that can move a button ends in relayout, which rebuilds the groups and then the
 * two button lists. A press passes isEnabled first, then starts the risky flow or goes through the
 * form check to the action.
 */
#include "shared/widgets/app_action_bar.h"

#include "core/errors/exceptions.h"
#include "shared/widgets/app_field.h"
#include "shared/widgets/confirmation_dialog.h"

#include <QDebug>

namespace quorvel {

QList<QObject*> AppActionBarModel::actions() const {
  QList<QObject*> list;
  for (const auto& action : actions_)
    if (action) list.append(action.data());
  return list;
}

void AppActionBarModel::setActions(const QList<QObject*>& actions) {
  // An action kept in the new list would otherwise be connected twice and lay the bar out twice
  // per change.
  for (const auto& old : std::as_const(actions_))
    if (old) disconnect(old, nullptr, this, nullptr);
  actions_.clear();
  listed_.clear();
  for (QObject* object : actions) {
    // Null entries and objects of another type are dropped. listed_ is refilled along with
    // actions_, so QML reads back the list that was laid out.
    if (auto* action = qobject_cast<AppAction*>(object)) {
      actions_.append(action);
      listed_.append(action);
      // An action's own change (a label, busy) mostly leaves the layout as it is; telling the
      // bar's bindings anyway would re-run them while the change is still being bound.
      connect(action, &AppAction::changed, this, [this] { relayout(Announce::whenMoved); });
      // QPointers to the action are already null when destroyed is emitted, so this pass drops it
      // from the raw pointers in start_, end_ and columnMain_.
      connect(action, &QObject::destroyed, this, [this] { relayout(Announce::whenMoved); });
    }
  }
  relayout(Announce::always);
}

namespace {

std::unique_ptr<RowList<ActionBarButton>> actionBarButtonList(QObject* parent) {
  return std::make_unique<RowList<ActionBarButton>>(
      std::vector<RowRole<ActionBarButton>>{
          {"appAction",
           [](const ActionBarButton& button) { return QVariant::fromValue(static_cast<QObject*>(button.action.data())); }}},
      [](const ActionBarButton& button) { return button.key; }, parent);
}

std::vector<ActionBarButton> buttonsOf(const QList<QObject*>& actions) {
  std::vector<ActionBarButton> buttons;
  // The key is the address in hex (255 gives "ff"), so an action has the same key in each layout
  // while it lives.
  for (QObject* action : actions)
    buttons.push_back({QString::number(quintptr(action), 16), QPointer<AppAction>(qobject_cast<AppAction*>(action))});
  return buttons;
}

}  // namespace

AppActionBarModel::AppActionBarModel(QObject* parent)
    : QObject(parent), startButtons_(actionBarButtonList(this)), endButtons_(actionBarButtonList(this)) {}

AppActionBarModel::~AppActionBarModel() = default;

namespace {
AppActionBarModel* bar(QQmlListProperty<AppAction>* list) { return static_cast<AppActionBarModel*>(list->object); }
}  // namespace

// Every edit touches only listed_; the groups keep their old content until the layout that
// listEdited queues has run. The count includes entries whose action has been destroyed, and
// reading one of those gives null, as does an index out of range.
QQmlListProperty<AppAction> AppActionBarModel::actionList() {
  return {this,
          nullptr,
          [](QQmlListProperty<AppAction>* list, AppAction* action) {
            bar(list)->listed_.append(action);
            bar(list)->listEdited();
          },
          [](QQmlListProperty<AppAction>* list) -> qsizetype { return bar(list)->listed_.size(); },
          [](QQmlListProperty<AppAction>* list, qsizetype index) -> AppAction* {
            return bar(list)->listed_.value(index).data();
          },
          [](QQmlListProperty<AppAction>* list) {
            bar(list)->listed_.clear();
            bar(list)->listEdited();
          },
          [](QQmlListProperty<AppAction>* list, qsizetype index, AppAction* action) {
            if (index < 0 || index >= bar(list)->listed_.size()) return;
            bar(list)->listed_[index] = action;
            bar(list)->listEdited();
          },
          [](QQmlListProperty<AppAction>* list) {
            if (bar(list)->listed_.isEmpty()) return;
            bar(list)->listed_.removeLast();
            bar(list)->listEdited();
          }};
}

void AppActionBarModel::componentComplete() {
  // From now on edits queue their own layout; what was collected so far is laid out here without
  // waiting for the event loop.
  complete_ = true;
  layOutListed();
}

void AppActionBarModel::listEdited() {
  // While QML makes the bar, componentComplete lays the list out.
  if (!complete_ || layoutQueued_) return;
  layoutQueued_ = true;
  // Queued, so the whole series of edits is in listed_ before it runs: a clear and three appends
  // make one layout, not four.
  QMetaObject::invokeMethod(this, &AppActionBarModel::layOutListed, Qt::QueuedConnection);
}

void AppActionBarModel::layOutListed() {
  // Cleared first, so an edit made by a handler during this layout queues another one.
  layoutQueued_ = false;
  // A separate list is needed because setActions clears listed_ before it reads its argument.
  QList<QObject*> objects;
  for (const QPointer<AppAction>& action : std::as_const(listed_))
    if (action) objects.append(action.data());
  setActions(objects);
}

void AppActionBarModel::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  Q_EMIT lockChanged();
}

void AppActionBarModel::setSize(Size size) {
  if (size_ == size) return;
  size_ = size;
  // column and rowSize also notify through actionsChanged, so it must be emitted even if no action
  // changes place, as from Regular to Compact.
  relayout(Announce::always);
}

void AppActionBarModel::setRiskLocked(bool locked) {
  if (riskLocked_ == locked) return;
  riskLocked_ = locked;
  Q_EMIT lockChanged();
}

void AppActionBarModel::relayout(Announce announce) {
  // The old pointers are only compared, never followed, as one may belong to a destroyed action.
  const QList<QObject*> oldStart = start_, oldEnd = end_;
  const QObject* oldColumnMain = columnMain_;
  const auto announceIfNeeded = [&] {
    // The button lists are filled before the signal, so a binding it re-runs finds the new rows.
    startButtons_->replace(buttonsOf(start_));
    endButtons_->replace(buttonsOf(end_));
    if (announce == Announce::always || start_ != oldStart || end_ != oldEnd || columnMain_ != oldColumnMain)
      Q_EMIT actionsChanged();
  };
  QList<AppAction*> live;
  for (const auto& action : std::as_const(actions_))
    if (action) live.append(action.data());
  std::vector<ActionSlot> slots;
  // slots and live run in parallel: an index the layout functions return for slots also picks the
  // action in live.
  for (AppAction* action : live) slots.push_back({action->layoutKind(), action->secondary()});

  start_.clear();
  end_.clear();
  columnMain_ = nullptr;
  std::vector<int> rowIndices;
  if (size_ == Finishing) {
    FinishingColumn column;
    try {
      column = finishingColumn(slots);
    } catch (const ArgumentError& error) {
      qWarning() << "AppActionBar:" << error.what();  // a programming error; lay out as a row
    }
    if (column.main >= 0) {
      columnMain_ = live[column.main];
      std::vector<ActionSlot> others;
      for (int i : column.others) others.push_back(slots[i]);
      // These indices count within others, so they take two steps back to an action. With three
      // actions and the main at 1, column.others holds 0 and 2; a group index of 1 then means
      // column.others[1], which is live[2].
      const ActionGroups groups = arrangeActions(others);
      for (int i : groups.start) start_.append(live[column.others[i]]);
      for (int i : groups.end) end_.append(live[column.others[i]]);
      announceIfNeeded();
      return;
    }
  }
  if (size_ == Icons) {
    for (AppAction* action : live) end_.append(action);  // the icon row keeps list order
  } else {
    const ActionGroups groups = arrangeActions(slots);
    for (int i : groups.start) start_.append(live[i]);
    for (int i : groups.end) end_.append(live[i]);
  }
  announceIfNeeded();
}

int AppActionBarModel::labelSize(int size) const {
  return actionBarMetrics(ActionBarSize(size)).labelSize.value_or(0);
}

// The lock holds for the whole bar: one running risky flow disables its other buttons too. Null or
// an object of another type counts as disabled.
bool AppActionBarModel::isEnabled(QObject* object) const {
  auto* action = qobject_cast<AppAction*>(object);
  return action && action->hasHandler() && !locked();
}

bool AppActionBarModel::showsSpinnerOnly(QObject* object) const {
  auto* action = qobject_cast<AppAction*>(object);
  return action && busy_ && (action->kind() == AppAction::Main || action->kind() == AppAction::RiskCheck);
}

void AppActionBarModel::press(QObject* object, QQuickItem* barItem) {
  auto* action = qobject_cast<AppAction*>(object);
  // This also stops a null action, so the code below can use it unchecked.
  if (!isEnabled(action)) return;
  if (action->kind() == AppAction::Risky) {
    // Nothing waits for the task here: press returns while the dialog is still open. Risky actions
    // do not pass the form check below.
    runRisky(action, barItem);
    return;
  }
  if (action->submitsForm()) {
    // A bar outside any form goes straight on to the action.
    if (AppForm* form = AppForm::maybeOf(barItem); form && !form->attempt()) return;
  }
  action->press();
}

QCoro::Task<void> AppActionBarModel::runRisky(QPointer<AppAction> action, QPointer<QQuickItem> barItem) {
  if (riskLocked_ || !action) co_return;
  // The bar, the action and the bar item can each be destroyed while a dialog is open, so after
  // the waits members are reached only through self.
  QPointer<AppActionBarModel> self(this);
  // Set before the first wait, so a second press finds the bar locked.
  setRiskLocked(true);
  std::exception_ptr failure;
  try {
    const RiskQuestion question = action->risk() ? action->risk()->question() : RiskQuestion{};
    if (action->reason()) {
      ReasonFlow flow{action->precheck(), action->reasonWork(), [action](QString reason) {
                        if (action) action->runThenOnScreen(reason);
                      }};
      auto asking = askRiskWithReason(barItem, question, action->reason()->prompt(), std::move(flow));
      co_await std::move(asking);
    } else {
      RiskFlow flow{action->precheck(), std::nullopt, action->riskWork(), [action] {
                      if (action) action->runThenOnScreen(std::nullopt);
                    }};
      auto asking = askRisk(barItem, question, std::move(flow));
      co_await std::move(asking);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // The exception is held back until here so that the lock opens on success and failure alike.
  if (self) self->setRiskLocked(false);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace quorvel
