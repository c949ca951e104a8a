/*
 * Runs the two long conversations with the owner, deleting the whole menu and restoring a deleted
 * one, and holds the models their dialogs bind to. Each flow is a coroutine that asks, waits and
 * stops when an answer is missing or declined. A dialog edits its model through setters that emit
 * changed, and the flow goes on with the dialog's result or the model's choice. The screen can go
 * away during a wait, so the flows test context before going on and look the container up again
 * before using it.
 */
#include "features/menu/presentation/whole_menu_flows.h"

#include "core/data/business/business_scope.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/menu/data/menu_copy_restore.h"
#include "features/menu/data/menu_copy_store.h"
#include "features/menu/models/menu_rules.h"
#include "features/menu/presentation/whole_menu_texts.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "features/menu/providers/menu_providers.h"
#include "shared/widgets/app_action.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/confirmation_dialog.h"
#include "shared/widgets/provider_scope.h"

#include <memory>

namespace quorvel {
namespace {

// The codes handed to typedNameErrors for the restaurant's name: 0 known, 1 still loading, 2
// failed.
int nameStateOf(const AsyncValue<std::string>& name) {
  switch (factState(name)) {
    case FactState::known: return 0;
    case FactState::failed: return 2;
    default: return 1;
  }
}

}  // namespace

DeleteMenuConfirmModel::DeleteMenuConfirmModel(ProviderContainer* container, std::int64_t dishes, QObject* parent)
    : ScreenModel(parent), message_(deleteMenuSecondMessage(dishes)) {
  useContainer(container);
}

DeleteMenuConfirmModel::~DeleteMenuConfirmModel() = default;

void DeleteMenuConfirmModel::setTyped(const QString& typed) {
  // An unchanged text sends no signal, so a field bound both ways to typed doesn't set off another
  // round of updates.
  if (typed == typed_) return;
  typed_ = typed;
  Q_EMIT changed();
}

std::pair<QString, QString> DeleteMenuConfirmModel::errors() const {
  // No container (or none any more): the name counts as loading.
  const int state = name_.known() ? nameStateOf(name_.value()) : 1;
  // The name is read only in state 0; otherwise an empty one goes along with the state. Both
  // errors come from this one call, and a change of the typed text or of the watched name makes
  // QML read them again.
  return typedNameErrors(state, state == 0 ? QString::fromStdString(name_->value()) : QString(), typed_);
}

QString DeleteMenuConfirmModel::liveError() const { return errors().first; }

QString DeleteMenuConfirmModel::error() const { return errors().second; }

RestorePickerModel::RestorePickerModel(std::vector<MenuCopySummary> copies, QObject* parent)
    : QObject(parent),
      copies_(std::move(copies)),
      rows_(new RowList<RestoreCopyRow>(
          std::vector<RowRole<RestoreCopyRow>>{
              {"key", [](const RestoreCopyRow& row) { return QVariant(QStringLiteral("menu-copy-") + row.id); }},
              {"title", [](const RestoreCopyRow& row) { return QVariant(row.title); }},
              {"subtitle", [](const RestoreCopyRow& row) { return QVariant(row.subtitle); }}},
          [](const RestoreCopyRow& row) { return row.id; }, this)) {
  // Built from copies_, since the parameter was moved from in the initializer list. Rows and
  // copies_ keep the same order, which lets a row's index serve as an index into copies_.
  std::vector<RestoreCopyRow> rows;
  rows.reserve(copies_.size());
  for (const MenuCopySummary& copy : copies_)
    rows.push_back({QString::fromStdString(copy.id), restoreCopyTitle(copy), restoreCopySubtitle(copy)});
  rows_->replace(std::move(rows));
}

void RestorePickerModel::setSelected(int index) {
  // -1 means nothing chosen. With 3 copies, -1 to 2 are accepted and 3 is ignored, which is what
  // keeps the lookup in chosen() within range.
  if (index < -1 || index >= int(copies_.size()) || index == selected_) return;
  selected_ = index;
  Q_EMIT changed();
}

std::optional<MenuCopySummary> RestorePickerModel::chosen() const {
  if (selected_ < 0) return std::nullopt;
  return copies_[std::size_t(selected_)];
}

RestoreQuestionsModel::RestoreQuestionsModel(std::int64_t dishes, QStringList names, QObject* parent)
    : QObject(parent), message_(restoreQuestionText(dishes)), names_(std::move(names)) {}

// New Category sits right after the names, at index names_.size(), the index asksNewName tests
// for.
QStringList RestoreQuestionsModel::options() const { return names_ + QStringList{QStringLiteral("New Category")}; }

void RestoreQuestionsModel::setChosen(int index) {
  // One more than the names is allowed here: with 3 names, 0 to 2 pick a name and 3 picks New
  // Category.
  if (index < -1 || index > int(names_.size()) || index == chosen_) return;
  chosen_ = index;
  Q_EMIT changed();
}

void RestoreQuestionsModel::setNewName(const QString& name) {
  if (name == newName_) return;
  newName_ = name;
  Q_EMIT changed();
}

QString RestoreQuestionsModel::newNameError() const {
  if (!asksNewName()) return {};
  // Tests the cleaned name, the same form answer() gives back, so the error and the answer agree
  // on what counts as empty.
  return cleanCategoryName(newName_.toStdString()).empty() ? QStringLiteral("Enter a category name.") : QString();
}

QString RestoreQuestionsModel::answer() const {
  if (chosen_ < 0) return {};
  // Has to be settled before the lookup below, as New Category's index lies one past the end of
  // names_.
  if (asksNewName()) return QString::fromStdString(cleanCategoryName(newName_.toStdString()));
  return names_[chosen_];
}

QCoro::Task<void> deleteWholeMenu(QPointer<QQuickItem> context) {
  if (!context) co_return;
  ProviderContainer* container = provider_scope::containerOf(context);
  if (!container || container->isDisposed()) co_return;
  const AppNotifier notifier = AppNotifier::forItem(context);
  const auto dishes = container->read(menuProvider);
  const auto categories = container->read(menuCategoriesProvider);
  const auto choices = container->read(menuChoicesProvider);
  const FactState dishState = factState(dishes);
  const FactState categoryState = factState(categories);
  // Without known values there are no counts to ask about. A failure outranks loading: one failed
  // and one still loading gives "Couldn't load the menu. Try again."
  if (dishState != FactState::known || categoryState != FactState::known) {
    notifier.error(dishState == FactState::failed || categoryState == FactState::failed
                       ? QStringLiteral("Couldn't load the menu. Try again.")
                       : QStringLiteral("Still loading. Try again."));
    co_return;
  }
  if (factState(choices) != FactState::known) {
    notifier.error(factState(choices) == FactState::failed ? QStringLiteral("Couldn't load the choices.")
                                                           : QStringLiteral("Still loading. Try again."));
    co_return;
  }
  const auto dishCount = std::int64_t(dishes.value().size());
  RiskQuestion first{QStringLiteral("Delete entire menu?"),
                     deleteMenuFirstMessage(dishCount, std::int64_t(categories.value().size()),
                                            std::int64_t(choices.value().size())),
                     QStringLiteral("Delete Menu"), QStringLiteral("delete"), nullptr};
  auto asking = confirmRisk(context, first);
  // The wait comes first and the context test second, because the item can be destroyed while the
  // question is open.
  if (!co_await std::move(asking) || !context) co_return;

  container = provider_scope::containerOf(context);
  if (!container || container->isDisposed()) co_return;
  // Owned by this coroutine, so the model outlives the wait for the dialog that binds to it. It
  // repeats the dish count taken before the first question.
  auto confirm = std::make_unique<DeleteMenuConfirmModel>(container, dishCount);
  auto second = showAppDialog(context, {QStringLiteral("Quorvel.Menu"), QStringLiteral("DeleteMenuConfirmDialog")},
                              {{QStringLiteral("model"), QVariant::fromValue<QObject*>(confirm.get())}});
  const std::optional<QVariant> answer = co_await std::move(second);
  if (!answer || !answer->toBool() || !context) co_return;

  container = provider_scope::containerOf(context);
  if (!container || container->isDisposed()) co_return;
  DeleteEntireMenu deleteMenu = container->read(deleteEntireMenuProvider);
  AppNotifier::Work work = [deleteMenu]() -> QCoro::Task<void> { co_await deleteMenu(); };
  auto running = notifier.run(std::move(work), QStringLiteral("Couldn't delete the menu."),
                              QStringLiteral("Menu deleted. It can be restored for 30 days."));
  co_await std::move(running);
}

QCoro::Task<void> restoreDeletedMenu(QPointer<QQuickItem> context, std::vector<MenuCopySummary> copies,
                                     ReadMenuCopy read) {
  if (!context) co_return;
  auto picker = std::make_unique<RestorePickerModel>(std::move(copies));
  auto picking = showAppDialog(context, {QStringLiteral("Quorvel.Menu"), QStringLiteral("RestorePickerDialog")},
                               {{QStringLiteral("model"), QVariant::fromValue<QObject*>(picker.get())}});
  const std::optional<QVariant> picked = co_await std::move(picking);
  if (!picked || !picked->toBool() || !context) co_return;
  const std::optional<MenuCopySummary> chosen = picker->chosen();
  if (!chosen) co_return;

  ProviderContainer* container = provider_scope::containerOf(context);
  if (!container || container->isDisposed()) co_return;
  // Without a reader passed in, copies come from the store, which the lambda keeps alive through
  // its shared pointer.
  if (!read) {
    std::shared_ptr<MenuCopyStore> store = container->read(menuCopyStoreProvider);
    read = [store](std::string id) { return store->read(std::move(id)); };
  }
  const AppNotifier notifier = AppNotifier::forItem(context);
  // Filled by the reading step and used again by the questions and the restore, so the steps share
  // it instead of referring to a local.
  auto copy = std::make_shared<MenuCopy>();
  AppNotifier::Work reading = [read, copy, id = chosen->id]() -> QCoro::Task<void> { *copy = co_await read(id); };
  auto readingRun = notifier.run(std::move(reading), QStringLiteral("Couldn't read the deleted menu. Try again."));
  if (!co_await std::move(readingRun) || !context) co_return;

  std::optional<std::string> fileUnder;
  const auto withoutCategory = std::int64_t(restoreQuestions(*copy));
  if (withoutCategory > 0) {
    container = provider_scope::containerOf(context);
    if (!container || container->isDisposed()) co_return;
    const auto current = container->read(menuCategoriesProvider);
    // Left unset unless the categories are known, so restoreNamesOffered can tell "not loaded"
    // from a loaded menu with no categories.
    std::optional<std::vector<MenuCategoryModel>> currentList;
    if (factState(current) == FactState::known) currentList.emplace(current.value().begin(), current.value().end());
    auto questions = std::make_unique<RestoreQuestionsModel>(withoutCategory, restoreNamesOffered(*copy, currentList));
    auto asking = showAppDialog(context, {QStringLiteral("Quorvel.Menu"), QStringLiteral("RestoreQuestionsDialog")},
                                {{QStringLiteral("model"), QVariant::fromValue<QObject*>(questions.get())}});
    const std::optional<QVariant> answer = co_await std::move(asking);
    if (!answer || !context) co_return;
    if (!answer->toString().isEmpty()) fileUnder = answer->toString().toStdString();
  }

  container = provider_scope::containerOf(context);
  if (!container || container->isDisposed()) co_return;
  RestoreDeletedMenu restore = container->read(restoreDeletedMenuProvider);
  // fileUnder is still unset when the copy has no dishes without a category, as the questions are
  // skipped then.
  AppNotifier::Work work = [restore, copy, fileUnder]() -> QCoro::Task<void> { co_await restore(*copy, fileUnder); };
  auto running = notifier.run(std::move(work), QStringLiteral("Couldn't restore the menu. Try again."),
                              QStringLiteral("Menu restored."));
  co_await std::move(running);
}

}  // namespace quorvel
