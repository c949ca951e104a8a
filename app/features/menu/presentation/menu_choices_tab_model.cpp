/*
 * Runs the choices side of the Menu page: it holds copies of the dishes, categories and choices,
 * the selected choice, and drafts of where that choice is to be switched on or off. Data comes in
 * through rebuild, which refills the copies, settles the drafts against them and refreshes the
 * shown lists. User actions change the selection or a draft and then call rebuild again.
 * Questions, editors and saves are coroutines, so the model may be gone, or its copies refilled,
 * by the time they resume. Pointers to a choice, category or dish must therefore not be used
 * across a rebuild or a wait.
 */
#include "features/menu/presentation/menu_choices_tab_model.h"

#include "core/format/bidi_isolate.h"
#include "core/data/business/business_settings_provider.h"
#include "core/providers/known.h"
#include "features/menu/models/choice_words.h"
#include "features/menu/models/dish_choices.h"
#include "features/menu/presentation/choice_editor_model.h"
#include "features/menu/presentation/menu_choice_rules.h"
#include "features/menu/presentation/menu_page_texts.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "features/menu/providers/menu_providers.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/async_data_view.h"
#include "shared/widgets/confirmation_dialog.h"
#include "shared/widgets/price_text.h"

#include <QQuickItem>
#include <QVariantMap>

#include <algorithm>

namespace quorvel {

namespace {

bool listsChoiceId(const SharedList<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The parameters are taken by value so that they live in the coroutine's own frame while the save
// runs. The work returns nothing, so the counts reach the caller through the shared object.
QCoro::Task<void> setUsageWork(std::shared_ptr<MenuChoiceNotifier> notifier, std::string id,
                               std::vector<std::string> categoriesOn, std::vector<std::string> dishesOn,
                               std::vector<std::string> categoriesOff, std::vector<std::string> dishesOff,
                               std::shared_ptr<ChoiceUsageCounts> counts) {
  *counts = co_await notifier->setChoiceUsage(std::move(id), std::move(categoriesOn), std::move(dishesOn),
                                              std::move(categoriesOff), std::move(dishesOff));
}

QCoro::Task<void> deleteChoiceWork(std::shared_ptr<MenuChoiceNotifier> notifier, std::string id) {
  co_await notifier->deleteChoice(std::move(id));
}

// Takes its own copy of the choice, because a rebuild may refill the list while the editor is
// open.
QCoro::Task<void> editChoiceWork(QPointer<QQuickItem> context, MenuChoice choice) {
  co_await showChoiceEditor(context, std::move(choice));
}

// The lambda passes copies on to deleteChoiceWork, so the running delete does not depend on the
// lambda's captures.
QCoro::Task<bool> runChoiceDelete(AppNotifier notify, std::shared_ptr<MenuChoiceNotifier> notifier, std::string id,
                                  QString success) {
  AppNotifier::Work work = [notifier, id] { return deleteChoiceWork(notifier, id); };
  co_return co_await notify.run(work, QStringLiteral("Couldn't delete the choice. Try again."), success);
}

}  // namespace

// The draft check holds the model through a QPointer, so a check asked after the model is gone
// answers false instead of reading a dead object. It reads hasChanges_ at the time of asking.
MenuChoicesTabModel::MenuChoicesTabModel(ScreenModel& page)
    : QObject(&page),
      page_(page),
      draftRegistration_(UnsavedDraft::menuChoice,
                         DraftCheck{this, [self = QPointer<MenuChoicesTabModel>(this)] { return self && self->hasChanges_; }}),
      rows_(std::make_unique<RowList<ChoiceListRow>>(
          std::vector<RowRole<ChoiceListRow>>{
              {"key", [](const ChoiceListRow& row) { return QVariant(QStringLiteral("choice-row-") + row.id); }},
              {"choiceId", [](const ChoiceListRow& row) { return QVariant(row.id); }},
              {"name", [](const ChoiceListRow& row) { return QVariant(row.name); }},
              {"subtitle", [](const ChoiceListRow& row) { return QVariant(row.subtitle); }},
              {"selected", [](const ChoiceListRow& row) { return QVariant(row.selected); }}},
          [](const ChoiceListRow& row) { return row.id; })),
      answers_(std::make_unique<RowList<ChoiceAnswerPill>>(
          std::vector<RowRole<ChoiceAnswerPill>>{
              {"key", [](const ChoiceAnswerPill& pill) { return QVariant(QStringLiteral("choice-answer-") + pill.id); }},
              {"text", [](const ChoiceAnswerPill& pill) { return QVariant(pill.text); }}},
          [](const ChoiceAnswerPill& pill) { return pill.id; })),
      categoryChips_(std::make_unique<RowList<ChoiceCategoryChip>>(
          std::vector<RowRole<ChoiceCategoryChip>>{
              {"key", [](const ChoiceCategoryChip& chip) { return QVariant(QStringLiteral("choice-category-") + chip.id); }},
              {"categoryId", [](const ChoiceCategoryChip& chip) { return QVariant(chip.id); }},
              {"name", [](const ChoiceCategoryChip& chip) { return QVariant(chip.name); }},
              {"selected", [](const ChoiceCategoryChip& chip) { return QVariant(chip.selected); }}},
          [](const ChoiceCategoryChip& chip) { return chip.id; })),
      dishLines_(std::make_unique<RowList<ChoiceDishLine>>(
          std::vector<RowRole<ChoiceDishLine>>{
              {"key", [](const ChoiceDishLine& line) { return QVariant(QStringLiteral("choice-dish-") + line.id); }},
              {"dishId", [](const ChoiceDishLine& line) { return QVariant(line.id); }},
              {"name", [](const ChoiceDishLine& line) { return QVariant(line.name); }},
              {"group", [](const ChoiceDishLine& line) { return QVariant(line.group); }},
              {"ticked", [](const ChoiceDishLine& line) { return QVariant(line.ticked); }},
              {"locked", [](const ChoiceDishLine& line) { return QVariant(line.locked); }},
              {"via", [](const ChoiceDishLine& line) { return QVariant(line.via); }}},
          [](const ChoiceDishLine& line) { return line.id; })) {
  listsFact_.setLoading();
}

MenuChoicesTabModel::~MenuChoicesTabModel() = default;

// Must follow each change to the selection, the drafts or busy_, as it brings the lists in line
// and emits `changed`. It replaces the contents of the three copies, which ends the life of
// pointers taken from them.
void MenuChoicesTabModel::rebuild() {
  // The dishes and categories first, then the choices with that pair.
  const auto all = bothKnown(bothKnown(dishValue_.value(), categoryValue_.value()), choiceValue_.value());
  switch (factState(all)) {
    case FactState::failed:
      // Only the copies are emptied here. The selection and the drafts stay, so staged ticks are
      // still there to be settled once the lists are known again.
      dishes_.clear();
      categories_.clear();
      choices_.clear();
      listsFact_.setFailed(all.error().error);
      break;
    case FactState::loading:
      dishes_.clear();
      categories_.clear();
      choices_.clear();
      listsFact_.setLoading();
      break;
    case FactState::known: {
      const auto& [pair, choices] = all.value();
      dishes_.assign(pair.first.begin(), pair.first.end());
      categories_.assign(pair.second.begin(), pair.second.end());
      choices_.assign(choices.begin(), choices.end());
      // The default applies only while nothing is selected. A selected id whose choice has
      // vanished is kept, which lets emptyMessage say that it was deleted.
      if (!selected_ && !choices_.empty()) selected_ = choices_.front().id;
      if (const MenuChoice* choice = selectedChoice()) {
        settle(*choice);
      } else {
        // Without its choice a draft has nothing to apply to, so the staged ticks go with it.
        dropDraft();
      }
      listsFact_.setKnown(true);
      break;
    }
  }
  // Building the rows is put off until they are first read through shownLists; until then they are
  // only marked as out of date.
  if (listsRead_) {
    showLists();
  } else {
    listsStale_ = true;
  }
  Q_EMIT changed();
}

// The first read switches rebuild and setSearch from marking the lists stale to refreshing them at
// once. Lists that went stale before that read are built here.
const MenuChoicesTabModel& MenuChoicesTabModel::shownLists() const {
  listsRead_ = true;
  if (listsStale_) const_cast<MenuChoicesTabModel*>(this)->showLists();
  return *this;
}

void MenuChoicesTabModel::showLists() {
  // Cleared before any list is replaced, so that a read through shownLists during a replace does
  // not start the work again.
  listsStale_ = false;
  std::vector<ChoiceListRow> rows;
  rows.reserve(choices_.size());
  for (const MenuChoice& choice : choices_) {
    // Counts the stored use only. Staged ticks show in the chips and the dish lines, but reach
    // this subtitle once they are stored.
    const ChoiceUse use = choiceUseOf(choice.id, dishes_, categories_);
    rows.push_back({QString::fromStdString(choice.id), QString::fromStdString(choice.name),
                    choiceUsedWhere(use.categoryNames, use.ownDishes), selected_ && *selected_ == choice.id});
  }
  rows_->replace(std::move(rows));

  std::vector<ChoiceAnswerPill> pills;
  const MenuChoice* choice = selectedChoice();
  if (choice) {
    // The price part reads the currency as an async text: empty while the settings load.
    int currency = AsyncFact::Loading;
    QString symbol;
    if (factState(settings_.value()) == FactState::known) {
      currency = AsyncFact::Known;
      symbol = QString::fromStdString(settings_.value().value().currencySymbol);
    } else if (factState(settings_.value()) == FactState::failed) {
      currency = AsyncFact::Failed;
    }
    // An answer with a price change of 0 shows its bare name, so it reads the same whatever state
    // the currency is in.
    for (const ChoiceAnswer& answer : choice->answers) {
      const QString name = QString::fromStdString(answer.name);
      pills.push_back({QString::fromStdString(answer.id),
                       answer.priceDelta == 0
                           ? name
                           : name + QStringLiteral(" ") + priceLine(currency, symbol, answer.priceDelta, true)});
    }
  }
  answers_->replace(std::move(pills));

  std::vector<ChoiceCategoryChip> chips;
  chips.reserve(categories_.size());
  for (const MenuCategoryModel& category : categories_) {
    chips.push_back({QString::fromStdString(category.id), QString::fromStdString(category.name), categoryOn(category.id)});
  }
  categoryChips_->replace(std::move(chips));

  showDishLines();
}

// Kept apart from showLists because a new search affects nothing but the dish lines, their note
// and the group count.
void MenuChoicesTabModel::showDishLines() {
  const std::vector<ChoiceDishGroup> groups = choiceDishGroups(dishes_, categories_, search_);
  // An empty menu gives no groups either, so it is tested first; otherwise it would be reported as
  // a search without matches.
  if (dishes_.empty()) {
    dishesNote_ = QStringLiteral("No dishes yet.");
  } else if (groups.empty()) {
    dishesNote_ = QStringLiteral("No dishes match.");
  } else {
    dishesNote_.clear();
  }
  std::vector<ChoiceDishLine> lines;
  dishGroupCount_ = 0;
  if (selectedChoice()) {
    dishGroupCount_ = static_cast<int>(groups.size());
    for (const ChoiceDishGroup& group : groups) {
      const QString groupName =
          group.category ? QString::fromStdString(group.category->name) : QStringLiteral("Uncategorized");
      // Uses the staged state, so ticking a category locks its dishes at once, before anything is
      // saved.
      const bool viaCategory = group.category && categoryOn(group.category->id);
      for (const MenuItemModel* dish : group.dishes) {
        QString via;
        if (viaCategory) {
          via = QString::fromStdString(ownOn(*dish) ? bothWaysLabel(group.category->name)
                                                    : viaCategoryLabel(group.category->name));
        }
        // A dish under a carrying category is ticked and locked whatever its own entry says. Other
        // dishes show their draft, or the stored state without one.
        lines.push_back({QString::fromStdString(dish->id), QString::fromStdString(dish->name), groupName,
                         viaCategory || dishDraft_.shown(dish->id, ownOn(*dish)), viaCategory, via});
      }
    }
  }
  dishLines_->replace(std::move(lines));
}

// The result points into categories_ and holds only until the next rebuild; an unknown id gives
// null.
const MenuCategoryModel* MenuChoicesTabModel::categoryById(const std::string& id) const {
  for (const MenuCategoryModel& category : categories_) {
    if (category.id == id) return &category;
  }
  return nullptr;
}

const MenuItemModel* MenuChoicesTabModel::dishById(const std::string& id) const {
  for (const MenuItemModel& dish : dishes_) {
    if (dish.id == id) return &dish;
  }
  return nullptr;
}

// The stored state, without the draft. The drafts are measured against this and ownOn, and both
// are false while nothing is selected.
bool MenuChoicesTabModel::storedOn(const MenuCategoryModel& category) const {
  return selected_ && listsChoiceId(category.choiceIds, *selected_);
}

bool MenuChoicesTabModel::ownOn(const MenuItemModel& dish) const {
  return selected_ && listsChoiceId(dish.choiceIds, *selected_);
}

// An unknown category counts as off, so a dish without a known category is never locked by one.
bool MenuChoicesTabModel::categoryOn(const std::string& categoryId) const {
  const MenuCategoryModel* category = categoryById(categoryId);
  return category && categoryDraft_.shown(categoryId, storedOn(*category));
}

// The categories must be settled first, since the test for the dish entries asks categoryOn, which
// reads the category draft. The argument is unused: the choice is taken from selected_.
void MenuChoicesTabModel::settle(const MenuChoice&) {
  categoryDraft_.settle(
      [this](const std::string& id) {
        const MenuCategoryModel* category = categoryById(id);
        return category && storedOn(*category);
      },
      [this](const std::string& id) { return categoryById(id) != nullptr; });
  // A dish whose category now carries the choice needs no entry of its own.
  dishDraft_.settle(
      [this](const std::string& id) {
        const MenuItemModel* dish = dishById(id);
        return dish && ownOn(*dish);
      },
      [this](const std::string& id) {
        const MenuItemModel* dish = dishById(id);
        return dish && !categoryOn(dish->categoryId);
      });
  // A cached answer, so a change to the drafts has to pass through here or dropDraft before
  // hasChanges_ can be relied on.
  hasChanges_ = !categoryDraft_.empty() || !dishDraft_.empty();
}

// Leaves the shown lists as they were; the callers bring them in line afterwards.
void MenuChoicesTabModel::dropDraft() {
  categoryDraft_.clear();
  dishDraft_.clear();
  hasChanges_ = false;
}

// Null when nothing is selected, when the selected choice was deleted, and while the lists are
// loading or failed, as the copies are empty then.
const MenuChoice* MenuChoicesTabModel::selectedChoice() const {
  if (!selected_) return nullptr;
  for (const MenuChoice& choice : choices_) {
    if (choice.id == *selected_) return &choice;
  }
  return nullptr;
}

QString MenuChoicesTabModel::emptyMessage() const {
  // Tested first because an empty list has no selected choice either, and the message about a
  // deleted choice would then be wrong.
  if (choices_.empty()) return QStringLiteral("No choices yet. Tap New Choice to make the first one.");
  if (!selectedChoice()) return QStringLiteral("This choice was deleted on another tablet. Choose another.");
  return {};
}

// Depends on the selected id alone, so it stays the same through rebuilds and changes when another
// choice is selected.
QString MenuChoicesTabModel::detailKey() const {
  return selected_ ? QStringLiteral("choice-form-") + QString::fromStdString(*selected_) : QString();
}

QString MenuChoicesTabModel::choiceName() const {
  const MenuChoice* choice = selectedChoice();
  return choice ? QString::fromStdString(choice->name) : QString();
}

QString MenuChoicesTabModel::summary() const {
  const MenuChoice* choice = selectedChoice();
  return choice ? QString::fromStdString(choiceSummary(*choice)) : QString();
}

QString MenuChoicesTabModel::categoriesHint() const {
  QStringList names;
  for (const MenuCategoryModel& category : categories_) {
    if (categoryOn(category.id)) names.append(QString::fromStdString(category.name));
  }
  return choiceCategoriesHint(names);
}

// Looks at the prices alone: a dish that still holds prices counts even if it no longer asks the
// choice.
bool MenuChoicesTabModel::showsOwnPrices() const {
  const MenuChoice* choice = selectedChoice();
  return choice && std::any_of(dishes_.begin(), dishes_.end(),
                               [&](const MenuItemModel& dish) { return holdsOwnPricesFor(dish, choice->id); });
}

QString MenuChoicesTabModel::ownPrices() const {
  const MenuChoice* choice = selectedChoice();
  if (!choice) return {};
  // The line needs the currency symbol, so it stays empty while the settings load and turns into
  // an error text if they fail.
  switch (factState(settings_.value())) {
    case FactState::loading: return {};
    case FactState::failed: return asyncText(AsyncFact::Failed, {}, QStringLiteral("the prices"));
    case FactState::known: break;
  }
  return ownPricesLine(*choice, dishes_, QString::fromStdString(settings_.value().value().currencySymbol));
}

void MenuChoicesTabModel::select(const QString& id) { guardThenSelect(id.toStdString()); }

QCoro::Task<void> MenuChoicesTabModel::guardThenSelect(std::string id) {
  // Selecting the shown choice again asks nothing and keeps its staged changes.
  if (selected_ && *selected_ == id) co_return;
  if (hasChanges_) {
    QPointer<MenuChoicesTabModel> self(this);
    const bool confirmed = co_await confirmRisk(QPointer<QQuickItem>(context()), discardChangesConfirm(choiceName()));
    // The model may have been destroyed while the question was open, so self is tested before any
    // member is touched.
    if (!self || !confirmed) co_return;
  }
  goTo(std::move(id));
}

// The drafts belong to the choice being left and must go before rebuild, which would settle them
// against the new one. Without an id, rebuild selects the first choice in the list.
void MenuChoicesTabModel::goTo(std::optional<std::string> id) {
  selected_ = std::move(id);
  dropDraft();
  search_.clear();
  rebuild();
}

void MenuChoicesTabModel::setSearch(const QString& text) {
  if (text == search_) return;
  search_ = text;
  // The copies and drafts don't depend on the search, so a full rebuild isn't needed.
  if (listsRead_) {
    showDishLines();
  } else {
    listsStale_ = true;
  }
  Q_EMIT changed();
}

// Restarts the three sources that rebuild needs together, because a failure in one fails them all.
void MenuChoicesTabModel::retry() {
  if (!followed()) return;
  followed()->read(menuChoicesProvider.notifier())->resubscribe();
  followed()->read(menuProvider.notifier())->resubscribe();
  followed()->read(menuCategoriesProvider.notifier())->resubscribe();
}

void MenuChoicesTabModel::newChoice() { guardThenNewChoice(); }

QCoro::Task<void> MenuChoicesTabModel::guardThenNewChoice() {
  QPointer<MenuChoicesTabModel> self(this);
  if (hasChanges_) {
    const bool confirmed = co_await confirmRisk(QPointer<QQuickItem>(context()), discardChangesConfirm(choiceName()));
    if (!self || !confirmed) co_return;
    // The discard takes effect before the editor opens, so closing the editor without saving does
    // not bring the staged changes back.
    self->dropDraft();
    self->rebuild();
  }
  const std::optional<MenuChoice> saved = co_await showChoiceEditor(QPointer<QQuickItem>(context()));
  if (!self || !saved) co_return;
  self->choiceSaved(QString::fromStdString(saved->id));
}

// The id is selected even if the list doesn't hold the choice yet; its detail then appears when a
// later rebuild finds it.
void MenuChoicesTabModel::choiceSaved(const QString& choiceId) {
  // The search stays.
  selected_ = choiceId.toStdString();
  dropDraft();
  rebuild();
}

void MenuChoicesTabModel::editChoice() {
  const MenuChoice* choice = selectedChoice();
  if (!choice || !editable()) return;
  // The list follows the store: the editor's result is not needed here.
  editChoiceWork(QPointer<QQuickItem>(context()), *choice);
}

void MenuChoicesTabModel::toggleCategory(const QString& categoryId) {
  const MenuCategoryModel* category = categoryById(categoryId.toStdString());
  if (!category || !selectedChoice() || !canEdit()) return;
  // Stages the opposite of what is shown, not of what is stored: a stored category that was staged
  // off goes on again with the next tap.
  categoryDraft_.change(category->id, !categoryOn(category->id), storedOn(*category));
  rebuild();
}

void MenuChoicesTabModel::toggleDish(const QString& dishId) {
  const MenuItemModel* dish = dishById(dishId.toStdString());
  // Refuses a dish whose category carries the choice, the same dishes that showDishLines locks.
  if (!dish || !selectedChoice() || !canEdit() || categoryOn(dish->categoryId)) return;
  dishDraft_.change(dish->id, !dishDraft_.shown(dish->id, ownOn(*dish)), ownOn(*dish));
  rebuild();
}

void MenuChoicesTabModel::save() {
  if (!canSave()) return;
  runSave();
}

QCoro::Task<void> MenuChoicesTabModel::runSave() {
  const MenuChoice* choice = selectedChoice();
  if (!choice || !followed()) co_return;
  std::shared_ptr<MenuChoiceNotifier> notifier = followed()->read(menuChoicesProvider.notifier());
  auto counts = std::make_shared<ChoiceUsageCounts>();
  // Everything the save needs is copied here, before the rebuild below refills choices_ and leaves
  // `choice` dangling. With category A staged on and dish d staged off, categoriesOn is {A},
  // dishesOff is {d} and the other two lists are empty.
  auto work = [notifier, id = choice->id, categoriesOn = categoryDraft_.changedTo(true),
               dishesOn = dishDraft_.changedTo(true), categoriesOff = categoryDraft_.changedTo(false),
               dishesOff = dishDraft_.changedTo(false), counts] {
    return setUsageWork(notifier, id, categoriesOn, dishesOn, categoriesOff, dishesOff, counts);
  };
  // Set before the wait and followed by a rebuild, so that bindings learn of the running save
  // through `changed`.
  busy_ = true;
  rebuild();
  QPointer<MenuChoicesTabModel> self(this);
  QPointer<QQuickItem> context(this->context());
  const bool saved =
      co_await runAndReport(context, work, QStringLiteral("Couldn't save where the choice is used. Try again."));
  if (!self) co_return;
  // Cleared whether or not the save worked. After a failure the drafts stay, so the user can try
  // again without ticking everything anew.
  self->busy_ = false;
  if (saved) {
    self->dropDraft();
    showAppSuccess(context, choiceUsageSavedMessage(counts->added, counts->removed));
  }
  self->rebuild();
}

void MenuChoicesTabModel::cancel() {
  // A running save can't be cancelled from here, and without changes there is nothing to ask
  // about.
  if (!hasChanges_ || busy_) return;
  askCancel();
}

QCoro::Task<void> MenuChoicesTabModel::askCancel() {
  QPointer<MenuChoicesTabModel> self(this);
  const bool confirmed = co_await confirmRisk(QPointer<QQuickItem>(context()), discardChangesConfirm(choiceName()));
  if (!self || !confirmed) co_return;
  self->dropDraft();
  self->rebuild();
}

void MenuChoicesTabModel::deleteChoice() {
  if (!selectedChoice() || busy_ || !editable()) return;
  runDelete();
}

QCoro::Task<void> MenuChoicesTabModel::runDelete() {
  const MenuChoice* choice = selectedChoice();
  if (!choice || !followed()) co_return;
  // Copied because the flow below outlasts the `choice` pointer. The question and the success text
  // are also built before the wait for that reason.
  const std::string id = choice->id;
  std::vector<std::string> categoryNames;
  for (const MenuCategoryModel& category : categories_) {
    // Goes by the stored lists, so categories that are only staged on are not named in the
    // question.
    if (listsChoiceId(category.choiceIds, id)) categoryNames.push_back(category.name);
  }
  std::vector<std::string> dishNames;
  for (const MenuItemModel& dish : dishes_) {
    // Asks for the dish's choices together with its category, which is null for a dish without a
    // known one.
    const std::vector<std::string> effective = dishChoiceIds(dish, categoryById(dish.categoryId));
    if (std::find(effective.begin(), effective.end(), id) != effective.end()) dishNames.push_back(dish.name);
  }
  RiskQuestion question;
  question.title = QStringLiteral("Delete choice?");
  question.message = QString::fromStdString(choiceDeleteMessage(choice->name, categoryNames, dishNames));
  question.confirmLabel = QStringLiteral("Delete Choice");
  question.icon = QStringLiteral("delete");
  std::shared_ptr<MenuChoiceNotifier> notifier = followed()->read(menuChoicesProvider.notifier());
  QPointer<MenuChoicesTabModel> self(this);
  RiskFlow flow;
  // The name is isolated so that its writing direction does not disturb the quotes and words
  // around it.
  flow.work = [notifier, id, success = QStringLiteral("\"") + isolated(QString::fromStdString(choice->name)) +
                                       QStringLiteral("\" deleted.")](AppNotifier notify) {
    return runChoiceDelete(notify, notifier, id, success);
  };
  flow.thenOnScreen = [self, id] {
    if (!self) return;
    std::optional<std::string> next;
    for (const MenuChoice& other : self->choices_) {
      // The list may still hold the deleted choice, so its id is skipped: after deleting a from
      // {a, b, c}, b is selected; after deleting b, a is.
      if (other.id != id) {
        next = other.id;
        break;
      }
    }
    // Also drops changes staged on the deleted choice, with no discard question.
    self->goTo(next);
  };
  co_await askRisk(QPointer<QQuickItem>(context()), question, flow);
}

}  // namespace quorvel
