#pragma once

// The choice picker ("Add a Choice", ChoicePickerDialog.qml): the saved choices not left out,
// ticked in order, and a new choice made on the spot. `pickChoices` opens it.

#include "core/providers/provider_container.h"
#include "core/providers/shared_list.h"
#include "shared/widgets/async_data_view.h"
#include "features/menu/providers/menu_providers.h"
#include "shared/widgets/row_list.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

// One saved choice offered: its id, the choice and whether it is ticked. Its name and what it asks
// are put into words only for the rows a view shows: a restaurant may keep hundreds of choices.
struct ChoicePickerRow {
  QString id;
  const MenuChoice* choice = nullptr;  // in the choice list the model holds
  bool picked = false;
};

class ChoicePickerModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by pickChoices")
  // The choice list, for the async view.
  Q_PROPERTY(quorvel::AsyncFact* choices READ choices CONSTANT)
  Q_PROPERTY(QString errorTitle READ errorTitle CONSTANT)
  // Each choice offered, in list order: roles key, choiceId, name, summary and picked.
  Q_PROPERTY(quorvel::RowListModel* rows READ rowModel CONSTANT)
  Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
  Q_PROPERTY(QString pickedError READ pickedError NOTIFY pickedChanged)

 public:
  ChoicePickerModel(ProviderContainer* container, std::set<std::string> leaveOut, QObject* parent = nullptr);
  ~ChoicePickerModel() override;

  AsyncFact* choices() { return &fact_; }
  static QString errorTitle() { return QStringLiteral("Couldn't load the choices."); }
  RowListModel* rowModel() const { return rows_.get(); }
  const std::vector<ChoicePickerRow>& rows() const { return rows_->rows(); }
  static QString emptyText() { return QStringLiteral("No other saved choices. Make a new one."); }
  QString pickedError() const {
    return picked_.empty() ? QStringLiteral("Choose at least one choice.") : QString();
  }
  const std::vector<std::string>& picked() const { return picked_; }
  QStringList pickedList() const;

  Q_INVOKABLE void setTicked(const QString& id, bool ticked);
  Q_INVOKABLE void retry();
  // "Add Choices", after the form validated.
  Q_INVOKABLE void submit();
  // "New Choice": the choice editor; a saved choice closes the picker with it added last.
  Q_INVOKABLE void newChoice(QQuickItem* context);
  QCoro::Task<void> newChoiceNow(QPointer<QQuickItem> context);

 Q_SIGNALS:
  void pickedChanged();
  // A QStringList of the picked ids.
  void finished(const QVariant& ids);

 private:
  void rebuild();
  bool isPicked(const std::string& id) const;

  std::set<std::string> leaveOut_;
  std::vector<std::string> picked_;
  // The choices the rows point into.
  SharedList<MenuChoice> offered_;
  AsyncFact fact_;
  // A list model, not a list of maps: QML would convert every saved choice at each read.
  std::unique_ptr<RowList<ChoicePickerRow>> rows_;
  WatchedOf<decltype(menuChoicesProvider)> choiceList_{*this, menuChoicesProvider, [this] { rebuild(); }};
};

// The choice picker: the saved choices not in `leaveOut`; gives the ticked ids in the order they
// were ticked (a choice made there last), or none when cancelled.
QCoro::Task<std::optional<std::vector<std::string>>> pickChoices(QPointer<QQuickItem> context,
                                                                 std::set<std::string> leaveOut);

}  // namespace quorvel
