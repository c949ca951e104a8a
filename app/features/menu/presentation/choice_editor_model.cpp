/*
 * Holds a choice while it is written or edited, and saves it. The constructor copies an existing
 * choice into separate fields or starts a blank one; the setters change those fields and call
 * `touch()`, which makes QML read them again. The errors and the preview are not stored but worked
 * out from the fields on each read. `saveNow` checks, asks first when several dishes use the
 * choice, writes the result of `cleaned()` and emits `finished` with that same value.
 * `showChoiceEditor` owns the model while its dialog is open.
 */
#include "features/menu/presentation/choice_editor_model.h"

#include "core/format/decimal_input.h"
#include "core/format/money_format.h"
#include "core/platform/clock_ids.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/menu/models/menu_ids.h"
#include "features/menu/models/menu_rules.h"
#include "features/menu/presentation/menu_texts.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "features/menu/providers/menu_providers.h"
#include "features/menu/models/dish_choice_picks.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/provider_scope.h"

#include <memory>

namespace quorvel {
namespace {

QString textOf(const Problem& problem) { return problem ? QString::fromStdString(*problem) : QString(); }

// The id is made at once, while the name is still empty, because the rows, the typed charges and
// the removal all find an answer by its id.
ChoiceAnswer blankAnswer() { return ChoiceAnswer{newAnswerId(), "", 0, false}; }

// True only for a clear yes: a missing item or a dialog closed without an answer counts as no, so
// nothing is written.
QCoro::Task<bool> askSaveChanges(QPointer<QQuickItem> context, ChoiceSaveQuestion question) {
  if (!context) co_return false;
  QVariantMap properties{{QStringLiteral("title"), question.title},
                         {QStringLiteral("message"), question.message},
                         {QStringLiteral("confirmLabel"), question.confirmLabel},
                         {QStringLiteral("cancelLabel"), QStringLiteral("Cancel")},
                         {QStringLiteral("icon"), QStringLiteral("edit")},
                         {QStringLiteral("risky"), false}};
  auto asking = showAppDialog(context, {QStringLiteral("Quorvel.Kit"), QStringLiteral("AppConfirmationDialog")}, properties);
  const std::optional<QVariant> answer = co_await std::move(asking);
  co_return answer && answer->toBool();
}

}  // namespace

// With 0 or 1 dishes there is no question; with 2 it reads "This changes 2 dishes."
std::optional<ChoiceSaveQuestion> choiceSaveQuestion(std::int64_t dishes) {
  if (dishes <= 1) return std::nullopt;
  return ChoiceSaveQuestion{QStringLiteral("Save changes?"), QStringLiteral("This changes %1 dishes.").arg(dishes),
                            QStringLiteral("Save Choice")};
}

ChoiceEditorModel::ChoiceEditorModel(ProviderContainer* container, std::optional<MenuChoice> existing, QObject* parent)
    : ScreenModel(parent), existing_(std::move(existing)) {
  if (existing_) {
    id_ = existing_->id;
    name_ = QString::fromStdString(existing_->name);
    pick_ = existing_->pick;
    upTo_ = existing_->upTo;
    mustAsk_ = existing_->mustAsk;
    answers_.assign(existing_->answers.begin(), existing_->answers.end());
  } else {
    // Made once for the editor's whole life, so another try after a failed write sends the same
    // id.
    id_ = nextClockId("choice_");
    answers_.push_back(blankAnswer());
  }
  // Comes after the fields are filled, so a `touch()` set off by the watched lists shows the real
  // values.
  useContainer(container);
}

ChoiceEditorModel::~ChoiceEditorModel() = default;

// Methods that take an id, such as `answerName`, have no notify signal of their own. A binding
// that also reads `revision` runs them again, so the number must go up before the signal is sent.
void ChoiceEditorModel::touch() {
  ++revision_;
  Q_EMIT changed();
}

// Empty while the list is loading or has failed, so a taken name goes unnoticed until the list is
// there; its arrival calls `touch()` and the check runs again. The edited choice is left out so
// that it doesn't clash with its own stored name.
std::vector<MenuChoice> ChoiceEditorModel::otherChoices() const {
  std::vector<MenuChoice> others;
  const auto& choices = choiceList_.value();
  if (!choiceList_.known() || factState(choices) != FactState::known) return others;
  for (const MenuChoice& choice : choices.value())
    if (choice.id != id_) others.push_back(choice);
  return others;
}

MenuChoice ChoiceEditorModel::draft() const {
  MenuChoice choice;
  choice.id = id_;
  choice.name = name_.toStdString();
  choice.pick = pick_;
  // The count goes out only with an "up to" choice, but `upTo_` keeps it: going from "up to 3" to
  // "any" and back gives 3 again.
  choice.upTo = pick_ == ChoicePick::upTo ? upTo_ : std::nullopt;
  choice.mustAsk = mustAsk_;
  choice.answers = answers_;
  return choice;
}

MenuChoice ChoiceEditorModel::cleaned() const { return cleanChoice(draft()); }

QString ChoiceEditorModel::nameError() const { return textOf(choiceNameMissing(name_.toStdString())); }

QString ChoiceEditorModel::nameDuplicate() const {
  return textOf(duplicateChoiceName(otherChoices(), existing_ ? existing_->id : std::string(), name_.toStdString()));
}

QString ChoiceEditorModel::upToError() const {
  if (pick_ != ChoicePick::upTo) return {};
  if (!upTo_) return QStringLiteral("Choose how many.");
  if (*upTo_ < 2) return QStringLiteral("\"Up to\" must be 2 or more.");
  return {};
}

QStringList ChoiceEditorModel::answerIds() const {
  QStringList ids;
  for (const ChoiceAnswer& answer : answers_) ids << QString::fromStdString(answer.id);
  return ids;
}

// The `quorvel::` is needed: inside the class the bare name finds this method, which takes no
// arguments, and not the free function.
QString ChoiceEditorModel::answersMissing() const { return textOf(quorvel::answersMissing(answers_)); }

QString ChoiceEditorModel::previewNote() const {
  const MenuChoice choice = cleaned();
  if (choice.answers.empty()) return QStringLiteral("Add an answer to see it here.");
  if (choice.pick == ChoicePick::upTo && (!choice.upTo || *choice.upTo < 2)) return QStringLiteral("Choose how many.");
  return {};
}

QVariant ChoiceEditorModel::previewChoice() const { return QVariant::fromValue(cleaned()); }

// Until the preview is tapped it shows the default answers; after that, the picks made there. An
// empty set counts as picks made, so unticking everything doesn't bring the defaults back. The ids
// are listed in the order of the answers, and picks whose answer is gone drop out.
QStringList ChoiceEditorModel::previewPicked() const {
  const MenuChoice choice = cleaned();
  std::set<std::string> picks;
  if (previewPicks_) {
    picks = *previewPicks_;
  } else {
    const ChoicePicksMap defaults = defaultAnswers({choice});
    const auto found = defaults.find(choice.id);
    if (found != defaults.end()) picks = found->second;
  }
  QStringList list;
  for (const ChoiceAnswer& answer : choice.answers)
    if (picks.count(answer.id)) list << QString::fromStdString(answer.id);
  return list;
}

ChoiceAnswer* ChoiceEditorModel::answerById(const QString& id) {
  const std::string key = id.toStdString();
  for (ChoiceAnswer& answer : answers_)
    if (answer.id == key) return &answer;
  return nullptr;
}

const ChoiceAnswer* ChoiceEditorModel::answerById(const QString& id) const {
  // The cast only lends this object to the other overload, which searches and changes nothing.
  return const_cast<ChoiceEditorModel*>(this)->answerById(id);
}

void ChoiceEditorModel::setName(const QString& name) {
  if (name == name_) return;
  name_ = name;
  touch();
}

void ChoiceEditorModel::setPick(int pick) {
  // The number comes from QML. One outside the enum is dropped here, before the cast could turn it
  // into a pick that no branch expects.
  if (pick < 0 || pick > int(ChoicePick::upTo)) return;
  pick_ = ChoicePick(pick);
  // A default belongs only to a "Just one" choice; going back does not bring it back.
  if (pick_ != ChoicePick::one)
    for (ChoiceAnswer& answer : answers_) answer.isDefault = false;
  clearPreview();
  touch();
}

void ChoiceEditorModel::setUpTo(int count) {
  // Takes a count of 0 or 1 too; `upToError` then tells the user about it.
  upTo_ = count;
  clearPreview();
  touch();
}

void ChoiceEditorModel::setMustAsk(bool mustAsk) {
  mustAsk_ = mustAsk;
  clearPreview();
  touch();
}

void ChoiceEditorModel::addAnswer() {
  answers_.push_back(blankAnswer());
  touch();
  Q_EMIT answerIdsChanged();
}

void ChoiceEditorModel::removeAnswer(const QString& id) {
  const std::string key = id.toStdString();
  const auto before = answers_.size();
  std::erase_if(answers_, [&](const ChoiceAnswer& answer) { return answer.id == key; });
  // An unknown id changes nothing and sends no signal.
  if (answers_.size() == before) return;
  // `saveProblem` goes through all typed charges, so a bad text left behind would block the save
  // for an answer that no longer exists.
  chargeTexts_.erase(key);
  clearPreview();
  touch();
  Q_EMIT answerIdsChanged();
}

void ChoiceEditorModel::setAnswerName(const QString& id, const QString& name) {
  ChoiceAnswer* answer = answerById(id);
  if (!answer) return;
  answer->name = name.toStdString();
  touch();
}

void ChoiceEditorModel::setAnswerCharge(const QString& id, const QString& text) {
  ChoiceAnswer* answer = answerById(id);
  if (!answer) return;
  // The text is kept even when it can't be read, so the box shows what was typed. The answer then
  // keeps its last good charge: after 1.50, an unreadable text leaves `priceDelta` at 1.5 while
  // `answerChargeError` reports the text.
  chargeTexts_[answer->id] = text;
  if (const auto value = parsePriceChangeInput(text)) answer->priceDelta = *value;
  touch();
}

void ChoiceEditorModel::setAnswerDefault(const QString& id, bool ticked) {
  const std::string key = id.toStdString();
  // Ticking one answer unticks the rest, so one default at most remains. Unticking clears them
  // all, whatever the id.
  for (ChoiceAnswer& answer : answers_) answer.isDefault = ticked && answer.id == key;
  clearPreview();
  touch();
}

void ChoiceEditorModel::setPreviewPicks(const QStringList& picks) {
  std::set<std::string> next;
  for (const QString& id : picks) next.insert(id.toStdString());
  previewPicks_ = std::move(next);
  touch();
}

QString ChoiceEditorModel::answerName(const QString& id) const {
  const ChoiceAnswer* answer = answerById(id);
  return answer ? QString::fromStdString(answer->name) : QString();
}

QString ChoiceEditorModel::answerChargeText(const QString& id) const {
  const ChoiceAnswer* answer = answerById(id);
  if (!answer) return {};
  const auto typed = chargeTexts_.find(answer->id);
  // Typed text wins over the stored charge, which would otherwise reformat the box during typing.
  // A stored charge of 0 shows as an empty box.
  if (typed != chargeTexts_.end()) return typed->second;
  return answer->priceDelta == 0 ? QString() : amountInputText(answer->priceDelta);
}

QString ChoiceEditorModel::answerChargeError(const QString& id) const {
  const auto typed = chargeTexts_.find(id.toStdString());
  // A charge that nobody has typed in since the editor opened has no text here and so no error.
  if (typed == chargeTexts_.end()) return {};
  return priceChangeProblem(typed->second, MenuTexts::chargeProblem()).value_or(QString());
}

QString ChoiceEditorModel::answerDuplicate(const QString& id) const {
  const ChoiceAnswer* answer = answerById(id);
  return answer ? textOf(duplicateAnswerName(answers_, answer->id, answer->name)) : QString();
}

bool ChoiceEditorModel::answerIsDefault(const QString& id) const {
  const ChoiceAnswer* answer = answerById(id);
  return answer && answer->isDefault;
}

std::optional<QString> ChoiceEditorModel::saveProblem() const {
  if (const Problem problem = choiceProblem(cleaned(), otherChoices())) return QString::fromStdString(*problem);
  // The typed texts need a check of their own: the cleaned choice carries only the last charge
  // that could be read, so a bad text wouldn't show in it.
  for (const auto& [id, text] : chargeTexts_)
    if (const auto problem = priceChangeProblem(text, MenuTexts::chargeProblem())) return problem;
  return std::nullopt;
}

void ChoiceEditorModel::save(QQuickItem* context) {
  if (busy_) return;
  saveNow(QPointer<QQuickItem>(context));
}

QCoro::Task<void> ChoiceEditorModel::saveNow(QPointer<QQuickItem> context) {
  // The model can be destroyed during either wait below, so `self` is tested after each one before
  // a member is touched. The notifier is a local for the same reason.
  QPointer<ChoiceEditorModel> self(this);
  const AppNotifier notifier = AppNotifier::forItem(context);
  if (busy_) co_return;
  if (const auto problem = saveProblem()) {
    notifier.error(*problem);
    co_return;
  }
  if (!container()) co_return;
  std::int64_t dishes = 0;
  // Only a stored choice can be in use by dishes. While its usage is unknown the save stops, since
  // taking it as 0 would skip the question. A choice missing from a loaded map does count as 0.
  if (existing_) {
    const auto usage = usage_.value();
    const FactState state = factState(usage);
    if (state != FactState::known) {
      notifier.error(state == FactState::failed ? QStringLiteral("Couldn't load the menu. Try again.")
                                                : QStringLiteral("Still loading. Try again."));
      co_return;
    }
    const auto found = usage.value().find(id_);
    dishes = found == usage.value().end() ? 0 : found->second.dishes;
  }
  if (const auto question = choiceSaveQuestion(dishes)) {
    auto asking = askSaveChanges(context, *question);
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed) co_return;
  }
  // Set after the last early return, so a refused or cancelled save never leaves the editor busy.
  busy_ = true;
  touch();
  // One copy is both written and sent with `finished`, so edits made during the write don't get
  // into the result.
  const MenuChoice choice = cleaned();
  std::shared_ptr<MenuChoiceNotifier> choices = container()->read(menuChoicesProvider.notifier());
  // Captures the notifier and the choice by value and nothing of the model, so the write doesn't
  // depend on the editor still being there.
  AppNotifier::Work work = [choices, choice]() -> QCoro::Task<void> { co_await choices->saveChoice(choice); };
  auto running = notifier.run(std::move(work), QStringLiteral("Couldn't save the choice. Try again."));
  const bool saved = co_await std::move(running);
  if (!self) co_return;
  busy_ = false;
  touch();
  // After a failed write the editor stays as it was, with its fields kept for another try.
  if (saved) Q_EMIT finished(QVariant::fromValue(choice));
}

QCoro::Task<std::optional<MenuChoice>> showChoiceEditor(QPointer<QQuickItem> context,
                                                       std::optional<MenuChoice> existing) {
  if (!context) co_return std::nullopt;
  // The dialog gets a bare pointer. This coroutine owns the model and keeps it across the wait,
  // until the dialog has given its answer.
  auto model = std::make_unique<ChoiceEditorModel>(provider_scope::containerOf(context), std::move(existing));
  auto showing = showAppDialog(context, {QStringLiteral("Quorvel.Menu"), QStringLiteral("ChoiceEditorDialog")},
                               {{QStringLiteral("model"), QVariant::fromValue<QObject*>(model.get())}});
  const std::optional<QVariant> answer = co_await std::move(showing);
  if (!answer || !answer->canConvert<MenuChoice>()) co_return std::nullopt;
  co_return answer->value<MenuChoice>();
}

}  // namespace quorvel
