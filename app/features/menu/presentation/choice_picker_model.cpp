/*
 * Lets the user tick choices from the menu's list, or write a new one, and gives back their ids.
 * `rebuild()` makes the rows from the watched list without the ids in `leaveOut_`, while
 * `setTicked` changes `picked_` and refreshes only the ticks. The rows point into the list, so
 * `offered_` must hold it for as long as they are shown. Both `submit` and a newly saved choice
 * end in `finished`, whose ids `pickChoices` hands to its caller.
 */
#include "features/menu/presentation/choice_picker_model.h"

#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/menu/models/choice_words.h"
#include "features/menu/presentation/choice_editor_model.h"
#include "features/menu/providers/menu_providers.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/provider_scope.h"

#include <algorithm>

namespace quorvel {

namespace {

// Name and summary are read through `row.choice` whenever a role is asked for, not copied, so the
// pointer must stay valid as long as the row is in the list.
std::unique_ptr<RowList<ChoicePickerRow>> pickerRows() {
  return std::make_unique<RowList<ChoicePickerRow>>(
      std::vector<RowRole<ChoicePickerRow>>{
          {"key", [](const ChoicePickerRow& row) { return QVariant(QStringLiteral("picker-choice-") + row.id); }},
          {"choiceId", [](const ChoicePickerRow& row) { return QVariant(row.id); }},
          {"name", [](const ChoicePickerRow& row) { return QVariant(QString::fromStdString(row.choice->name)); }},
          {"summary",
           [](const ChoicePickerRow& row) { return QVariant(QString::fromStdString(choiceSummary(*row.choice))); }},
          {"picked", [](const ChoicePickerRow& row) { return QVariant(row.picked); }}},
      [](const ChoicePickerRow& row) { return row.id; });
}

}  // namespace

ChoicePickerModel::ChoicePickerModel(ProviderContainer* container, std::set<std::string> leaveOut, QObject* parent)
    : ScreenModel(parent), leaveOut_(std::move(leaveOut)), rows_(pickerRows()) {
  useContainer(container);
  // Without a list yet, this sets the loading state and empty rows from the start.
  if (!choiceList_.known()) rebuild();
}

ChoicePickerModel::~ChoicePickerModel() = default;

void ChoicePickerModel::rebuild() {
  if (!choiceList_.known()) {
    // The rows go first here too, before the list they point into is released.
    rows_->replace({});
    offered_ = {};
    fact_.setLoading();
    return;
  }
  const auto& choices = choiceList_.value();
  // A list that failed or is still loading offers no rows; `showAsyncValue` below passes that
  // state on to `fact_`. The row pointers are taken from `offered`, so its elements must stay in
  // place when it is moved into `offered_`.
  SharedList<MenuChoice> offered = factState(choices) == FactState::known ? choices.value() : SharedList<MenuChoice>();
  std::vector<ChoicePickerRow> rows;
  rows.reserve(offered.size());
  for (const MenuChoice& choice : offered) {
    if (leaveOut_.count(choice.id)) continue;
    // The ticks live in `picked_`, apart from the rows, so they survive a new list.
    rows.push_back({QString::fromStdString(choice.id), &choice, isPicked(choice.id)});
  }
  // The rows shown until now point into the list held until now: it goes once they are replaced.
  rows_->replace(std::move(rows));
  offered_ = std::move(offered);
  showAsyncValue(fact_, choices, [](const auto&) { return QVariant(true); });
}

void ChoicePickerModel::setTicked(const QString& id, bool ticked) {
  const std::string key = id.toStdString();
  // Ticking twice adds the id once. The order is that of ticking: tick b, then a, untick b and
  // tick it again, and the result is a, b.
  const bool has = isPicked(key);
  if (ticked && !has) picked_.push_back(key);
  if (!ticked && has) std::erase(picked_, key);
  // The copied rows keep their pointers into the same list, so `offered_` stays as it is.
  std::vector<ChoicePickerRow> rows = rows_->rows();
  for (ChoicePickerRow& row : rows) row.picked = isPicked(row.id.toStdString());
  rows_->replace(std::move(rows));
  Q_EMIT pickedChanged();
}

bool ChoicePickerModel::isPicked(const std::string& id) const {
  return std::find(picked_.begin(), picked_.end(), id) != picked_.end();
}

void ChoicePickerModel::retry() {
  if (ProviderContainer* followed = container()) followed->read(menuChoicesProvider.notifier())->resubscribe();
}

QStringList ChoicePickerModel::pickedList() const {
  QStringList list;
  for (const std::string& id : picked_) list << QString::fromStdString(id);
  return list;
}

void ChoicePickerModel::submit() { Q_EMIT finished(pickedList()); }

void ChoicePickerModel::newChoice(QQuickItem* context) { newChoiceNow(QPointer<QQuickItem>(context)); }

QCoro::Task<void> ChoicePickerModel::newChoiceNow(QPointer<QQuickItem> context) {
  QPointer<ChoicePickerModel> self(this);
  auto editing = showChoiceEditor(context);
  const std::optional<MenuChoice> made = co_await std::move(editing);
  // Closing the editor without saving leaves the picker open with its ticks. A saved choice
  // finishes the picker at once, without waiting for the watched list to include it: with a and b
  // ticked and c made, the result is a, b, c.
  if (!self || !made) co_return;
  QStringList list = pickedList();
  list << QString::fromStdString(made->id);
  Q_EMIT finished(list);
}

// None means the dialog was closed without an answer; an empty vector means it was submitted with
// nothing ticked. Callers should keep the two apart. The model lives in this coroutine until the
// dialog has answered.
QCoro::Task<std::optional<std::vector<std::string>>> pickChoices(QPointer<QQuickItem> context,
                                                                 std::set<std::string> leaveOut) {
  if (!context) co_return std::nullopt;
  auto model = std::make_unique<ChoicePickerModel>(provider_scope::containerOf(context), std::move(leaveOut));
  auto showing = showAppDialog(context, {QStringLiteral("Quorvel.Menu"), QStringLiteral("ChoicePickerDialog")},
                               {{QStringLiteral("model"), QVariant::fromValue<QObject*>(model.get())}});
  const std::optional<QVariant> answer = co_await std::move(showing);
  if (!answer || !answer->canConvert<QStringList>()) co_return std::nullopt;
  std::vector<std::string> ids;
  for (const QString& id : answer->toStringList()) ids.push_back(id.toStdString());
  co_return ids;
}

}  // namespace quorvel
