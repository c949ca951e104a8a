#pragma once

// The choice editor's state and decisions (ChoiceEditorDialog.qml): the question, how many
// answers may be picked, whether it must be asked, the answers with their extra charges and
// default, the live preview, and the save. Open it with `showChoiceEditor`.

#include "core/providers/provider_container.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "features/menu/providers/menu_providers.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

// The answer to "save?" for a choice that `dishes` dishes ask: none when it saves at once.
struct ChoiceSaveQuestion {
  QString title;
  QString message;
  QString confirmLabel;
};
std::optional<ChoiceSaveQuestion> choiceSaveQuestion(std::int64_t dishes);

class ChoiceEditorModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by showChoiceEditor")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString submitLabel READ submitLabel CONSTANT)
  // Bumped on every change; the rows' bindings read it.
  Q_PROPERTY(int revision READ revision NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
  Q_PROPERTY(QString nameDuplicate READ nameDuplicate NOTIFY changed)
  // 0 one, 1 any, 2 upTo.
  Q_PROPERTY(int pick READ pick NOTIFY changed)
  Q_PROPERTY(QVariant upTo READ upTo NOTIFY changed)
  Q_PROPERTY(QString upToError READ upToError NOTIFY changed)
  Q_PROPERTY(bool mustAsk READ mustAsk NOTIFY changed)
  // Changes only when an answer is added or removed, so the rows keep their text boxes.
  Q_PROPERTY(QStringList answerIds READ answerIds NOTIFY answerIdsChanged)
  Q_PROPERTY(QString answersMissing READ answersMissing NOTIFY changed)
  Q_PROPERTY(QString previewNote READ previewNote NOTIFY changed)
  Q_PROPERTY(QVariant previewChoice READ previewChoice NOTIFY changed)
  Q_PROPERTY(QStringList previewPicked READ previewPicked NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)

 public:
  ChoiceEditorModel(ProviderContainer* container, std::optional<MenuChoice> existing, QObject* parent = nullptr);
  ~ChoiceEditorModel() override;

  bool isNew() const { return !existing_; }
  QString title() const { return isNew() ? QStringLiteral("New Choice") : QStringLiteral("Edit Choice"); }
  QString submitLabel() const { return isNew() ? QStringLiteral("Add Choice") : QStringLiteral("Save Choice"); }
  int revision() const { return revision_; }
  QString name() const { return name_; }
  QString nameError() const;
  QString nameDuplicate() const;
  int pick() const { return int(pick_); }
  QVariant upTo() const { return upTo_ ? QVariant(qlonglong(*upTo_)) : QVariant(); }
  QString upToError() const;
  bool mustAsk() const { return mustAsk_; }
  QStringList answerIds() const;
  QString answersMissing() const;
  QString previewNote() const;
  QVariant previewChoice() const;
  QStringList previewPicked() const;
  bool busy() const { return busy_; }

  // The choice as the fields stand, and as it would be saved.
  MenuChoice draft() const;
  MenuChoice cleaned() const;
  // The first problem Save finds before it asks or writes; none when it may go on.
  std::optional<QString> saveProblem() const;
  const std::vector<ChoiceAnswer>& answers() const { return answers_; }

  Q_INVOKABLE void setName(const QString& name);
  Q_INVOKABLE void setPick(int pick);
  Q_INVOKABLE void setUpTo(int count);
  Q_INVOKABLE void setMustAsk(bool mustAsk);
  Q_INVOKABLE void addAnswer();
  Q_INVOKABLE void removeAnswer(const QString& id);
  Q_INVOKABLE void setAnswerName(const QString& id, const QString& name);
  // The charge exactly as typed; it changes the answer only when it reads.
  Q_INVOKABLE void setAnswerCharge(const QString& id, const QString& text);
  Q_INVOKABLE void setAnswerDefault(const QString& id, bool ticked);
  Q_INVOKABLE void setPreviewPicks(const QStringList& picks);

  // One answer row, for the rows' bindings.
  Q_INVOKABLE QString answerName(const QString& id) const;
  Q_INVOKABLE QString answerChargeText(const QString& id) const;
  Q_INVOKABLE QString answerChargeError(const QString& id) const;
  Q_INVOKABLE QString answerDuplicate(const QString& id) const;
  Q_INVOKABLE bool answerIsDefault(const QString& id) const;

  // After the form validated: the checks, the question for a choice several dishes ask, then the
  // write. `context` finds the toast layer and the question's window.
  Q_INVOKABLE void save(QQuickItem* context);
  QCoro::Task<void> saveNow(QPointer<QQuickItem> context);

 Q_SIGNALS:
  void changed();
  void answerIdsChanged();
  // Saved: the cleaned choice as written.
  void finished(const QVariant& choice);

 private:
  void touch();
  void clearPreview() { previewPicks_.reset(); }
  ChoiceAnswer* answerById(const QString& id);
  const ChoiceAnswer* answerById(const QString& id) const;
  std::vector<MenuChoice> otherChoices() const;

  QPointer<QObject> guard_;
  std::optional<MenuChoice> existing_;
  std::string id_;
  QString name_;
  ChoicePick pick_ = ChoicePick::one;
  std::optional<std::int64_t> upTo_;
  bool mustAsk_ = false;
  std::vector<ChoiceAnswer> answers_;
  std::map<std::string, QString> chargeTexts_;
  std::optional<std::set<std::string>> previewPicks_;
  bool busy_ = false;
  int revision_ = 0;
  // The other choices, for a taken name, and where each is used, for the save's question.
  WatchedOf<decltype(menuChoicesProvider)> choiceList_{*this, menuChoicesProvider, [this] { touch(); }};
  WatchedOf<decltype(choiceUsageProvider)> usage_{*this, choiceUsageProvider, [this] { touch(); }};
};

// Opens the choice editor over the window of `context`: for a new choice without `existing`.
// Gives the cleaned choice that was written, or none when it closed without saving.
QCoro::Task<std::optional<MenuChoice>> showChoiceEditor(QPointer<QQuickItem> context,
                                                       std::optional<MenuChoice> existing = std::nullopt);

}  // namespace quorvel
