/*
 * Holds the state behind the tab where menu categories are renamed, recoloured, reordered, deleted
 * and filled with dishes. The dish and category lists come in through rebuild(), which works out
 * order, selection and drafts, then showLists() turns them into row lists and emits changed().
 * Edits are staged in drafts keyed by category or choice id and reach the notifiers only through
 * save(). Actions that ask a question or wait for a write are coroutines: they take a QPointer to
 * the model before waiting and test it afterwards, since the model may be gone by then. Pointers
 * from selectedCategory() point into shown_, so what is needed later is copied out before a
 * rebuild or a wait.
 */
#include "features/menu/presentation/menu_categories_tab_model.h"

#include "core/format/bidi_isolate.h"
#include "core/providers/known.h"
#include "features/menu/models/category_order.h"
#include "features/menu/models/menu_rules.h"
#include "features/menu/presentation/choice_picker_model.h"
#include "features/menu/presentation/menu_category_rules.h"
#include "features/menu/presentation/menu_page_texts.h"
#include "features/menu/presentation/new_category_prompt.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "features/menu/providers/menu_providers.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/confirmation_dialog.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QVariantMap>

#include <algorithm>
#include <map>

namespace quorvel {

namespace {

// A free coroutine with by-value parameters keeps the notifier and the ids in its own frame until
// the write ends. A lambda that was itself a coroutine would lose its captures when the lambda
// object is destroyed, so the callers' lambdas are plain functions that call these helpers.
QCoro::Task<void> reorderCategoriesWork(std::shared_ptr<MenuCategoryNotifier> notifier, std::vector<std::string> ids) {
  co_await notifier->reorderCategories(std::move(ids));
}

// An empty colour or name means that field was not changed; on and off list only the choices whose
// state was changed.
QCoro::Task<void> saveCategoryWork(std::shared_ptr<MenuCategoryNotifier> notifier, std::string id,
                                   std::vector<std::string> on, std::optional<std::uint32_t> colour,
                                   std::optional<std::string> name, std::vector<std::string> off) {
  co_await notifier->saveCategory(std::move(id), std::move(on), colour, std::move(name), std::move(off));
}

QCoro::Task<void> assignDishesWork(std::shared_ptr<MenuNotifier> notifier, std::vector<std::string> ids,
                                   std::string categoryId) {
  co_await notifier->assignItemsToCategory(std::move(ids), std::move(categoryId));
}

// The target is the category that takes over the dishes; runDelete() leaves it empty when the
// category had none.
QCoro::Task<void> deleteCategoryWork(std::shared_ptr<MenuNotifier> notifier, std::string id,
                                     std::optional<std::string> target) {
  co_await notifier->deleteCategory(std::move(id), std::move(target));
}

// Wraps the delete in a callable for the notifier's run() and passes on its bool. The callable
// captures copies and hands out copies, so calling it does not use up the id or the target.
QCoro::Task<bool> runCategoryDelete(AppNotifier notify, std::shared_ptr<MenuNotifier> notifier, std::string id,
                                    std::optional<std::string> target, QString success) {
  AppNotifier::Work work = [notifier, id, target] { return deleteCategoryWork(notifier, id, target); };
  co_return co_await notify.run(work, QStringLiteral("Couldn't delete the category. Try again."), success);
}

bool holdsCategoryChoice(const SharedList<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// One row shape serves two lists: the targets of the delete question and those of the
// Uncategorized form. They differ only in the rows showLists() puts in them.
RowList<CategoryTarget>* categoryTargetList(QObject* parent) {
  return new RowList<CategoryTarget>(
      std::vector<RowRole<CategoryTarget>>{{"id", [](const CategoryTarget& target) { return QVariant(target.id); }},
                                           {"name", [](const CategoryTarget& target) { return QVariant(target.name); }}},
      [](const CategoryTarget& target) { return target.id; }, parent);
}

// The name is isolated inside the quotes so that a right-to-left name can't reorder the quotes or
// the sentence around it.
QString quotedName(const std::string& name) {
  return QStringLiteral("\"") + isolated(QString::fromStdString(name)) + QStringLiteral("\"");
}

}  // namespace

// The page is the QObject parent and so owns the model, which in turn owns the row lists made
// here. The draft check holds a QPointer and answers false once the model is gone. Each key role
// adds its own prefix to the id, so a category's row and its order slot get different keys.
MenuCategoriesTabModel::MenuCategoriesTabModel(ScreenModel& page)
    : QObject(&page),
      page_(page),
      draftRegistration_(UnsavedDraft::menuCategory,
                         DraftCheck{this, [self = QPointer<MenuCategoriesTabModel>(this)] { return self && self->hasChanges_; }}),
      rows_(new RowList<CategoryListRow>(
          std::vector<RowRole<CategoryListRow>>{
              {"key", [](const CategoryListRow& row) { return QVariant(QStringLiteral("category-row-") + row.id); }},
              {"slotKey", [](const CategoryListRow& row) { return QVariant(QStringLiteral("category-order-") + row.id); }},
              {"categoryId", [](const CategoryListRow& row) { return QVariant(row.id); }},
              {"name", [](const CategoryListRow& row) { return QVariant(row.name); }},
              {"subtitle", [](const CategoryListRow& row) { return QVariant(row.subtitle); }},
              {"colour", [](const CategoryListRow& row) { return QVariant(row.colour); }},
              {"selected", [](const CategoryListRow& row) { return QVariant(row.selected); }}},
          [](const CategoryListRow& row) { return row.id; }, this)),
      swatches_(new RowList<CategorySwatch>(
          std::vector<RowRole<CategorySwatch>>{
              {"key", [](const CategorySwatch& swatch) { return QVariant(QStringLiteral("category-colour-") + QString::number(swatch.colour)); }},
              {"colour", [](const CategorySwatch& swatch) { return QVariant(QColor::fromRgba(swatch.colour)); }},
              {"value", [](const CategorySwatch& swatch) { return QVariant(static_cast<qint64>(swatch.colour)); }},
              {"selected", [](const CategorySwatch& swatch) { return QVariant(swatch.selected); }}},
          [](const CategorySwatch& swatch) { return QString::number(swatch.colour); }, this)),
      choiceChips_(new RowList<CategoryChoiceChip>(
          std::vector<RowRole<CategoryChoiceChip>>{
              {"key", [](const CategoryChoiceChip& chip) { return QVariant(QStringLiteral("category-choice-") + chip.id); }},
              {"choiceId", [](const CategoryChoiceChip& chip) { return QVariant(chip.id); }},
              {"label", [](const CategoryChoiceChip& chip) { return QVariant(chip.label); }}},
          [](const CategoryChoiceChip& chip) { return chip.id; }, this)),
      categoryDishes_(new RowList<CategoryDishLine>(
          std::vector<RowRole<CategoryDishLine>>{
              {"key", [](const CategoryDishLine& line) { return QVariant(QStringLiteral("category-dish-") + line.id); }},
              {"dishId", [](const CategoryDishLine& line) { return QVariant(line.id); }},
              {"name", [](const CategoryDishLine& line) { return QVariant(line.name); }},
              {"note", [](const CategoryDishLine& line) { return QVariant(line.note); }},
              {"price", [](const CategoryDishLine& line) { return QVariant(line.price); }}},
          [](const CategoryDishLine& line) { return line.id; }, this)),
      moveTargets_(categoryTargetList(this)),
      uncategorizedDishes_(new RowList<UncategorizedDishLine>(
          std::vector<RowRole<UncategorizedDishLine>>{
              {"key", [](const UncategorizedDishLine& line) { return QVariant(QStringLiteral("uncategorized-item-") + line.id); }},
              {"dishId", [](const UncategorizedDishLine& line) { return QVariant(line.id); }},
              {"name", [](const UncategorizedDishLine& line) { return QVariant(line.name); }},
              {"price", [](const UncategorizedDishLine& line) { return QVariant(line.price); }},
              {"ticked", [](const UncategorizedDishLine& line) { return QVariant(line.ticked); }}},
          [](const UncategorizedDishLine& line) { return line.id; }, this)),
      assignTargets_(categoryTargetList(this)) {
  // Until the first rebuild() the lists count as loading, not as known and empty.
  listsFact_.setLoading();
}

MenuCategoriesTabModel::~MenuCategoriesTabModel() = default;

// Runs after any change to the lists, the selection or a draft. The order matters: dishes and
// orphans first, then the shown order, then the selection that depends on both, then the draft of
// the category that came out selected.
void MenuCategoriesTabModel::rebuild() {
  const auto both = bothKnown(dishes_.value(), categories_.value());
  switch (factState(both)) {
    case FactState::failed:
      // Failure and loading empty the lists but leave selected_, the drafts and pending_ alone, so
      // they are still there when the lists are known again. Meanwhile selectedCategory() returns
      // null, which makes the edit methods do nothing.
      shown_.clear();
      orphans_.clear();
      dishList_.clear();
      listsFact_.setFailed(both.error().error);
      break;
    case FactState::loading:
      shown_.clear();
      orphans_.clear();
      dishList_.clear();
      listsFact_.setLoading();
      break;
    case FactState::known: {
      const std::vector<MenuCategoryModel> categories(both.value().second.begin(), both.value().second.end());
      dishList_.assign(both.value().first.begin(), both.value().first.end());
      orphans_ = uncategorizedDishes(dishList_, categories);
      // A dropped order that is still being saved is passed along with the stored categories, so
      // the list needn't wait for the write.
      shown_ = shownCategoryOrder(categories, pending_);
      selected_ = defaultCategorySelection(selected_, shown_, !orphans_.empty());
      if (const MenuCategoryModel* category = selectedCategory()) {
        settle(*category);
      } else {
        // With the marker, nothing, or a vanished category selected there is nothing for a draft
        // to apply to, and a leftover one would keep hasChanges_ set and raise discard questions.
        dropDraft();
      }
      // The Uncategorized detail keeps only dishes still without a category and a target that exists.
      std::erase_if(toMove_, [this](const std::string& id) {
        return std::none_of(orphans_.begin(), orphans_.end(), [&](const MenuItemModel& dish) { return dish.id == id; });
      });
      // A target deleted in the meantime is cleared, so assign() can't send dishes to a category
      // that is no longer listed.
      if (moveTarget_ && std::none_of(shown_.begin(), shown_.end(),
                                      [this](const MenuCategoryModel& c) { return c.id == *moveTarget_; })) {
        moveTarget_.reset();
      }
      listsFact_.setKnown(true);
      break;
    }
  }
  // Reached from all three states, so the views also get the emptied lists and a changed() signal.
  showLists();
}

// Rebuilds the rows from the members without settling drafts or the selection. Changes that touch
// only a target or a tick call it directly instead of rebuild().
void MenuCategoriesTabModel::showLists() {
  // Counting once up front avoids a scan of the dishes per category. Looking up a category without
  // dishes creates its entry with 0, which is the count wanted.
  std::map<std::string, std::int64_t> counts;
  for (const MenuItemModel& dish : dishList_) ++counts[dish.categoryId];
  std::vector<CategoryListRow> rows;
  rows.reserve(shown_.size());
  std::vector<CategoryTarget> others;
  std::vector<CategoryTarget> all;
  for (const MenuCategoryModel& category : shown_) {
    const QString id = QString::fromStdString(category.id);
    const QString name = QString::fromStdString(category.name);
    const bool selected = selected_ && *selected_ == category.id;
    // The selected row's dot follows a staged colour at once.
    const std::uint32_t colour = selected ? colourDraft_.shown(category.id, category.color) : category.color;
    rows.push_back({id, name, dishCountText(counts[category.id]), QColor::fromRgba(colour), selected});
    // The delete question must not offer the category being deleted, so the selected one is left
    // out here. With Uncategorized selected, both target lists hold the same rows.
    if (!selected) others.push_back({id, name});
    all.push_back({id, name});
  }
  rows_->replace(std::move(rows));
  moveTargets_->replace(std::move(others));
  assignTargets_->replace(std::move(all));

  const MenuCategoryModel* category = selectedCategory();
  // The 0 is only a filler: the swatch test below also requires a category, so no swatch is marked
  // when there is none.
  const std::uint32_t shownColour = category ? colourDraft_.shown(category->id, category->color) : 0;
  std::vector<CategorySwatch> swatches;
  for (std::uint32_t colour : kCategoryPalette) swatches.push_back({colour, category && colour == shownColour});
  swatches_->replace(std::move(swatches));

  std::vector<CategoryChoiceChip> chips;
  const FactState state = factState(choices_.value());
  for (const std::string& id : shownChoiceIds()) {
    QString label;
    if (state == FactState::loading) {
      label = QStringLiteral("Loading...");
    } else if (state == FactState::failed) {
      label = QStringLiteral("Couldn't load this choice.");
    } else {
      // Stays as the label when no loaded choice has this id, for example because the choice was
      // deleted while the category still lists it.
      label = QStringLiteral("Missing choice");
      for (const MenuChoice& choice : choices_.value().value()) {
        if (choice.id == id) label = QString::fromStdString(choice.name);
      }
    }
    chips.push_back({QString::fromStdString(id), label});
  }
  choiceChips_->replace(std::move(chips));

  std::vector<CategoryDishLine> dishes;
  if (category) {
    for (const MenuItemModel& dish : dishList_) {
      if (dish.categoryId != category->id) continue;
      const auto own = static_cast<std::int64_t>(ownPriceCount(dish));
      dishes.push_back({QString::fromStdString(dish.id), QString::fromStdString(dish.name),
                        own > 0 ? ownPricesNote(own) : QString(), dish.basePrice});
    }
  }
  categoryDishes_->replace(std::move(dishes));

  std::vector<UncategorizedDishLine> orphans;
  orphans.reserve(orphans_.size());
  for (const MenuItemModel& dish : orphans_) {
    orphans.push_back({QString::fromStdString(dish.id), QString::fromStdString(dish.name), dish.basePrice,
                       toMove_.count(dish.id) > 0});
  }
  uncategorizedDishes_->replace(std::move(orphans));
  // Emitted after all the lists are replaced, so a listener that reads an index such as
  // deleteTargetIndex() finds it matching the rows.
  Q_EMIT changed();
}

// Brings the drafts in line with the stored category after each rebuild. The name and colour
// drafts get a test that accepts only this category's id; the choice draft is keyed by choice id
// and gets the stored membership instead.
void MenuCategoriesTabModel::settle(const MenuCategoryModel& category) {
  const std::string id = category.id;
  nameDraft_.settle([&](const std::string&) { return category.name; }, [&](const std::string& key) { return key == id; });
  colourDraft_.settle([&](const std::string&) { return category.color; },
                      [&](const std::string& key) { return key == id; });
  choiceDraft_.settle([&](const std::string& key) { return holdsCategoryChoice(category.choiceIds, key); });
  const QString stored = QString::fromStdString(category.name);
  // The field follows the stored name only while no name draft exists, so a rename arriving from
  // elsewhere can't overwrite what is being typed.
  if (!nameDraft_.has(id) && fieldText_ != stored) fieldText_ = stored;
  // A typed name counts as a change only if its cleaned form differs from the stored name. Any
  // entry left in the colour or choice draft counts as one.
  hasChanges_ = (nameDraft_.has(id) && cleanCategoryName(fieldText_.toStdString()) != category.name) ||
                !colourDraft_.empty() || !choiceDraft_.empty();
}

// Leaves fieldText_ as typed. The next rebuild() puts the stored name back through settle(),
// because no name draft holds it any more, so callers follow this with a rebuild.
void MenuCategoriesTabModel::dropDraft() {
  nameDraft_.clear();
  colourDraft_.clear();
  choiceDraft_.clear();
  hasChanges_ = false;
}

// Returns null when nothing is selected or the selected id is not in shown_. The pointer is valid
// only until rebuild() next replaces shown_.
const MenuCategoryModel* MenuCategoriesTabModel::selectedCategory() const {
  if (!selected_) return nullptr;
  for (const MenuCategoryModel& category : shown_) {
    if (category.id == *selected_) return &category;
  }
  return nullptr;
}

// Looks at the stored category only, ignoring the draft: the draft needs the stored state to
// compare a change with.
bool MenuCategoriesTabModel::storedHasChoice(const std::string& choiceId) const {
  const MenuCategoryModel* category = selectedCategory();
  return category && holdsCategoryChoice(category->choiceIds, choiceId);
}

std::int64_t MenuCategoriesTabModel::dishCountIn(const std::string& categoryId) const {
  return std::count_if(dishList_.begin(), dishList_.end(),
                       [&](const MenuItemModel& dish) { return dish.categoryId == categoryId; });
}

QString MenuCategoriesTabModel::shownName() const {
  const MenuCategoryModel* category = selectedCategory();
  return category ? QString::fromStdString(category->name) : QString();
}

bool MenuCategoriesTabModel::reorderAllowed() const { return categoryReorderAllowed(editable(), busy_, shown_.size()); }

QString MenuCategoriesTabModel::uncategorizedSubtitle() const {
  return dishCountText(static_cast<std::int64_t>(orphans_.size()));
}

// The marker sits in selected_ in place of a category id, so one field tells apart no selection,
// Uncategorized and a real category.
bool MenuCategoriesTabModel::selectedIsMarker() const { return selected_ && *selected_ == kUncategorizedMarker; }

bool MenuCategoriesTabModel::uncategorizedSelected() const { return selectedIsMarker(); }

// All the states without a form share the empty detail; emptyTitle() and emptyMessage() then tell
// them apart from the same inputs.
int MenuCategoriesTabModel::detail() const {
  switch (categoryDetailFor(selected_, shown_, !orphans_.empty())) {
    case CategoryDetail::uncategorized: return UncategorizedDetail;
    case CategoryDetail::category: return CategoryDetail;
    default: return EmptyDetail;
  }
}

QString MenuCategoriesTabModel::emptyTitle() const {
  return categoryDetailFor(selected_, shown_, !orphans_.empty()) == CategoryDetail::noUncategorized
             ? QStringLiteral("Uncategorized")
             : QStringLiteral("Category");
}

QString MenuCategoriesTabModel::emptyMessage() const {
  switch (categoryDetailFor(selected_, shown_, !orphans_.empty())) {
    case CategoryDetail::noUncategorized: return QStringLiteral("No uncategorized dishes.");
    case CategoryDetail::noCategories: return QStringLiteral("No categories yet. Tap New Category to add the first one.");
    case CategoryDetail::deletedElsewhere:
      return QStringLiteral("This category was deleted on another tablet. Choose another.");
    default: return {};
  }
}

QString MenuCategoriesTabModel::detailKey() const {
  if (selectedIsMarker()) return QStringLiteral("uncategorized-form");
  return selected_ ? QStringLiteral("category-form-") + QString::fromStdString(*selected_) : QString();
}

QString MenuCategoriesTabModel::storedName() const { return shownName(); }

// Keeps the stored order and puts staged additions at the end. With a and b stored, b taken off
// and c added, the result is a, c.
std::vector<std::string> MenuCategoriesTabModel::shownChoiceIds() const {
  std::vector<std::string> ids;
  const MenuCategoryModel* category = selectedCategory();
  if (!category) return ids;
  for (const std::string& id : category->choiceIds) {
    if (choiceDraft_.shown(id, true)) ids.push_back(id);
  }
  for (const std::string& id : choiceDraft_.changedTo(true)) {
    // A choice staged as added may have been stored in the meantime; the first loop has then
    // listed it, and this test keeps it from showing twice.
    if (!holdsCategoryChoice(category->choiceIds, id)) ids.push_back(id);
  }
  return ids;
}

QString MenuCategoriesTabModel::summary() const {
  const MenuCategoryModel* category = selectedCategory();
  if (!category) return {};
  return categorySummary(dishCountIn(category->id), static_cast<std::int64_t>(shownChoiceIds().size()));
}

QColor MenuCategoriesTabModel::shownColour() const {
  const MenuCategoryModel* category = selectedCategory();
  if (!category) return QColor(0xFF64748B);
  return QColor::fromRgba(colourDraft_.shown(category->id, category->color));
}

// Tests the cleaned text, so input that cleans down to nothing counts as blank. Without a category
// there is no error, as there is no field to fill.
QString MenuCategoriesTabModel::nameBlankError() const {
  if (!selectedCategory()) return {};
  return cleanCategoryName(fieldText_.toStdString()).empty() ? QStringLiteral("Enter a category name.") : QString();
}

QString MenuCategoriesTabModel::nameTakenError() const {
  const MenuCategoryModel* category = selectedCategory();
  if (!category) return {};
  const std::string cleaned = cleanCategoryName(fieldText_.toStdString());
  // The category's own id is passed along so that its own name is not reported as taken.
  if (!categoryNamed(shown_, cleaned, category->id)) return {};
  return QStringLiteral("That category name already exists. To merge, delete this category and move its dishes there.");
}

QString MenuCategoriesTabModel::choicesHint() const {
  if (!selectedCategory()) return {};
  return categoryChoicesHint(shownName(), !shownChoiceIds().empty());
}

QString MenuCategoriesTabModel::dishesTitle() const {
  const MenuCategoryModel* category = selectedCategory();
  return QStringLiteral("Dishes in this category (") + QString::number(category ? dishCountIn(category->id) : 0) +
         QStringLiteral(")");
}

QString MenuCategoriesTabModel::dishesHint() const {
  const MenuCategoryModel* category = selectedCategory();
  return category && editable() && dishCountIn(category->id) > 0 ? QStringLiteral("Tap a dish to edit it.") : QString();
}

// Without a category both name errors are empty, so this alone does not prove that one is
// selected; runSave() checks that itself.
bool MenuCategoriesTabModel::canSave() const {
  return hasChanges_ && canEdit() && nameBlankError().isEmpty() && nameTakenError().isEmpty();
}

namespace {
int indexOfCategoryId(const std::vector<CategoryTarget>& list, const std::optional<std::string>& id) {
  if (!id) return -1;
  const QString wanted = QString::fromStdString(*id);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].id == wanted) return static_cast<int>(i);
  }
  return -1;
}
}  // namespace

// The index must come from the list the field shows. With a, b, c shown and b selected, c is at 1
// in moveTargets() but at 2 in assignTargets(). No choice, or one no longer listed, gives -1.
int MenuCategoriesTabModel::deleteTargetIndex() const { return indexOfCategoryId(moveTargets(), deleteTarget_); }

int MenuCategoriesTabModel::moveTargetIndex() const { return indexOfCategoryId(assignTargets(), moveTarget_); }

// This and moveTargetError() describe the same two conditions on which assign() refuses to run.
QString MenuCategoriesTabModel::dishesToMoveError() const {
  return toMove_.empty() ? QStringLiteral("Choose at least one dish.") : QString();
}

QString MenuCategoriesTabModel::moveTargetError() const {
  return moveTarget_ ? QString() : QStringLiteral("Choose a category.");
}

void MenuCategoriesTabModel::select(const QString& id) { guardThenSelect(id.toStdString()); }

void MenuCategoriesTabModel::selectUncategorized() { guardThenSelect(kUncategorizedMarker); }

// Choosing the current selection again does nothing, so it neither asks nor drops a draft.
// Otherwise unsaved changes need a confirmed discard first, and a refusal leaves selection and
// draft as they were.
QCoro::Task<void> MenuCategoriesTabModel::guardThenSelect(std::optional<std::string> id) {
  if (id == selected_) co_return;
  if (hasChanges_) {
    QPointer<MenuCategoriesTabModel> self(this);
    const bool confirmed = co_await confirmRisk(QPointer<QQuickItem>(context()), discardChangesConfirm(shownName()));
    if (!self || !confirmed) co_return;
    self->dropDraft();
  }
  goTo(std::move(id));
}

// Clears everything tied to the previous selection before rebuild(), so that no draft, tick or
// target carries over. pending_ stays, since an order being saved does not depend on the
// selection.
void MenuCategoriesTabModel::goTo(std::optional<std::string> id) {
  selected_ = std::move(id);
  dropDraft();
  toMove_.clear();
  moveTarget_.reset();
  deleteTarget_.reset();
  rebuild();
}

void MenuCategoriesTabModel::newCategory() { guardThenNewCategory(); }

QCoro::Task<void> MenuCategoriesTabModel::guardThenNewCategory() {
  QPointer<MenuCategoriesTabModel> self(this);
  if (hasChanges_) {
    const bool confirmed = co_await confirmRisk(QPointer<QQuickItem>(context()), discardChangesConfirm(shownName()));
    if (!self || !confirmed) co_return;
    self->dropDraft();
    // Shows the stored values again before the prompt opens; the discard stands even if the prompt
    // is then cancelled.
    self->rebuild();
  }
  if (!followed()) co_return;
  const std::optional<std::string> id = co_await promptNewCategory(QPointer<QQuickItem>(context()), followed());
  if (!self || !id || id->empty()) co_return;
  // The new category becomes the selection directly. The draft is dropped once more because it
  // would belong to the category selected before.
  self->selected_ = *id;
  self->dropDraft();
  self->rebuild();
}

// Checks reorderAllowed() itself instead of relying on the view to block the drag. The new order
// is put in pending_ and shown before the save starts, so the row doesn't jump back while the
// write runs.
void MenuCategoriesTabModel::drop(int from, int to) {
  if (!reorderAllowed()) return;
  std::vector<std::string> ids;
  ids.reserve(shown_.size());
  for (const MenuCategoryModel& category : shown_) ids.push_back(category.id);
  auto order = droppedOrder(ids, from, to);
  if (!order) return;
  pending_ = *order;
  rebuild();
  saveOrder(std::move(*order));
}

QCoro::Task<void> MenuCategoriesTabModel::saveOrder(std::vector<std::string> ids) {
  QPointer<MenuCategoriesTabModel> self(this);
  if (!followed()) co_return;
  std::shared_ptr<MenuCategoryNotifier> notifier = followed()->read(menuCategoriesProvider.notifier());
  auto work = [notifier, ids] { return reorderCategoriesWork(notifier, ids); };
  // The result is not needed: after success and failure alike pending_ is cleared, and after a
  // failure the list falls back to the stored order.
  co_await runAndReport(context(), work, QStringLiteral("Couldn't change the order. Try again."));
  if (!self) co_return;
  // The first run to end clears it: the stored order shows again, with the new order once saved.
  self->pending_.reset();
  self->rebuild();
}

// Both sources are resubscribed because the tab needs dishes and categories together before it can
// show its lists.
void MenuCategoriesTabModel::retry() {
  if (!followed()) return;
  followed()->read(menuProvider.notifier())->resubscribe();
  followed()->read(menuCategoriesProvider.notifier())->resubscribe();
}

void MenuCategoriesTabModel::setName(const QString& text) {
  const MenuCategoryModel* category = selectedCategory();
  if (!category || !canEdit()) return;
  // Must be set before rebuild(), because settle() compares this text, not the draft's value, with
  // the stored name.
  fieldText_ = text;
  nameDraft_.change(category->id, text.toStdString(), category->name);
  rebuild();
}

// The colour is a qint64 because an opaque 32-bit colour doesn't fit a signed int: 0xFF000000 is
// 4278190080, above the limit of 2147483647.
void MenuCategoriesTabModel::pickColour(qint64 colour) {
  const MenuCategoryModel* category = selectedCategory();
  if (!category || !canEdit()) return;
  colourDraft_.change(category->id, static_cast<std::uint32_t>(colour), category->color);
  rebuild();
}

void MenuCategoriesTabModel::takeOffChoice(const QString& choiceId) {
  if (!selectedCategory() || !canEdit()) return;
  const std::string id = choiceId.toStdString();
  // Staged as false, the choice drops out of shownChoiceIds() and, if it is stored, goes out in
  // the off list when saved.
  choiceDraft_.change(id, false, storedHasChoice(id));
  rebuild();
}

// Runs after the picker closes, when the category may be gone, so it checks for one again. All ids
// are staged before the single rebuild.
void MenuCategoriesTabModel::addPickedChoices(const std::vector<std::string>& ids) {
  if (!selectedCategory()) return;
  for (const std::string& id : ids) choiceDraft_.change(id, true, storedHasChoice(id));
  rebuild();
}

void MenuCategoriesTabModel::addChoices() {
  if (!selectedCategory() || !canEdit()) return;
  pickThenAdd();
}

QCoro::Task<void> MenuCategoriesTabModel::pickThenAdd() {
  QPointer<MenuCategoriesTabModel> self(this);
  // The picker starts from the choices as shown, staged changes included, not from the stored
  // ones.
  const std::vector<std::string> shown = shownChoiceIds();
  const auto picked =
      co_await pickChoices(QPointer<QQuickItem>(context()), std::set<std::string>(shown.begin(), shown.end()));
  if (!self || !picked) co_return;
  self->addPickedChoices(*picked);
}

void MenuCategoriesTabModel::save() {
  if (!canSave()) return;
  runSave();
}

// Copies the id, name, colour and choice changes into the work before rebuild() replaces shown_
// and leaves the category pointer dangling. What is saved is thus fixed at this moment.
QCoro::Task<void> MenuCategoriesTabModel::runSave() {
  const MenuCategoryModel* category = selectedCategory();
  if (!category || !followed()) co_return;
  const std::string id = category->id;
  // The name goes as typed: the catalogue cleans it.
  std::optional<std::string> name;
  if (nameDraft_.has(id) && cleanCategoryName(fieldText_.toStdString()) != category->name) name = fieldText_.toStdString();
  std::optional<std::uint32_t> colour;
  if (colourDraft_.has(id)) colour = colourDraft_.shown(id, category->color);
  std::shared_ptr<MenuCategoryNotifier> notifier = followed()->read(menuCategoriesProvider.notifier());
  auto work = [notifier, id, on = choiceDraft_.changedTo(true), colour, name, off = choiceDraft_.changedTo(false)] {
    return saveCategoryWork(notifier, id, on, colour, name, off);
  };
  // Set before rebuild() so that changed() already announces the busy state. While it is set,
  // cancel(), assign() and deleteCategory() return at once.
  busy_ = true;
  rebuild();
  QPointer<MenuCategoriesTabModel> self(this);
  const bool saved = co_await runAndReport(context(), work, QStringLiteral("Couldn't save the category. Try again."),
                                           QStringLiteral("Category saved."));
  if (!self) co_return;
  self->busy_ = false;
  // After a failed save the draft stays, so the user can try again without entering it anew.
  if (saved) self->dropDraft();
  self->rebuild();
}

void MenuCategoriesTabModel::cancel() {
  if (!hasChanges_ || busy_) return;
  askCancel();
}

QCoro::Task<void> MenuCategoriesTabModel::askCancel() {
  QPointer<MenuCategoriesTabModel> self(this);
  const bool confirmed = co_await confirmRisk(QPointer<QQuickItem>(context()), discardChangesConfirm(shownName()));
  if (!self || !confirmed) co_return;
  self->dropDraft();
  // Needed after dropDraft() to put the stored name back in the field and the stored colour and
  // choices back in the lists.
  self->rebuild();
}

void MenuCategoriesTabModel::openDish(const QString& dishId) {
  if (!editable()) return;
  Q_EMIT dishEditorWanted(dishId);
}

void MenuCategoriesTabModel::chooseDeleteTarget(const QString& categoryId) {
  // An empty id from the field means no target. No permission or busy check is made here, unlike
  // in chooseMoveTarget().
  deleteTarget_ = categoryId.isEmpty() ? std::nullopt : std::optional<std::string>(categoryId.toStdString());
  showLists();
}

void MenuCategoriesTabModel::toggleDishToMove(const QString& dishId) {
  if (!canEdit()) return;
  const std::string id = dishId.toStdString();
  // erase() returns how many entries it removed: 1 means the dish was ticked and now isn't, 0
  // means it wasn't and has to be added.
  if (!toMove_.erase(id)) toMove_.insert(id);
  showLists();
}

void MenuCategoriesTabModel::chooseMoveTarget(const QString& categoryId) {
  if (!canEdit()) return;
  moveTarget_ = categoryId.isEmpty() ? std::nullopt : std::optional<std::string>(categoryId.toStdString());
  showLists();
}

void MenuCategoriesTabModel::assign() {
  if (busy_ || !moveTarget_ || toMove_.empty()) return;
  runAssign();
}

// Relies on assign() having checked moveTarget_, which is dereferenced here. Ids and target are
// copied first because rebuild() may prune the ticks and reset the target.
QCoro::Task<void> MenuCategoriesTabModel::runAssign() {
  if (!followed()) co_return;
  std::shared_ptr<MenuNotifier> notifier = followed()->read(menuProvider.notifier());
  auto work = [notifier, ids = std::vector<std::string>(toMove_.begin(), toMove_.end()), target = *moveTarget_] {
    return assignDishesWork(notifier, ids, target);
  };
  busy_ = true;
  rebuild();
  QPointer<MenuCategoriesTabModel> self(this);
  const bool moved = co_await runAndReport(context(), work, QStringLiteral("Couldn't move the dishes. Try again."));
  if (!self) co_return;
  self->busy_ = false;
  // Only a successful move clears the ticks; after a failure they stay, except for dishes that
  // rebuild() finds are no longer uncategorized.
  if (moved) self->toMove_.clear();
  self->rebuild();
}

void MenuCategoriesTabModel::deleteCategory(QQmlComponent* moveField) {
  if (!selectedCategory() || busy_) return;
  runDelete(QPointer<QQmlComponent>(moveField));
}

// Asks before deleting, and also asks for a new home when the category has dishes. The count taken
// here decides the wording, whether the target field is shown and whether a target is passed on.
QCoro::Task<void> MenuCategoriesTabModel::runDelete(QPointer<QQmlComponent> moveField) {
  const MenuCategoryModel* category = selectedCategory();
  if (!category || !followed()) co_return;
  const std::string id = category->id;
  const std::string name = category->name;
  const std::int64_t count = dishCountIn(id);
  // With a single category there is nowhere to move its dishes, so the question is never asked. An
  // only category without dishes can still be deleted.
  if (count > 0 && shown_.size() == 1) {
    showAppError(context(), QStringLiteral("Can't delete the only category while it has dishes. Add another category first."));
    co_return;
  }
  // Clears a target left from an earlier question, so that the field starts with nothing chosen.
  deleteTarget_.reset();
  RiskQuestion question;
  question.title = QStringLiteral("Delete category?");
  question.icon = QStringLiteral("delete");
  if (count > 0) {
    question.message = quotedName(name) + QStringLiteral(" has ") + dishCountText(count) +
                       QStringLiteral(". Choose the category to move them to.");
    question.confirmLabel = QStringLiteral("Move and Delete");
    question.content = moveField;
  } else {
    question.message = quotedName(name) + QStringLiteral(" will be removed.");
    question.confirmLabel = QStringLiteral("Delete Category");
  }
  std::shared_ptr<MenuNotifier> notifier = followed()->read(menuProvider.notifier());
  QPointer<MenuCategoriesTabModel> self(this);
  RiskFlow flow;
  flow.work = [self, notifier, id, count, success = quotedName(name) + QStringLiteral(" deleted.")](AppNotifier notify) {
    // The target is the one chosen in the question's field, read once it was confirmed.
    const std::optional<std::string> target = count > 0 && self ? self->deleteTarget_ : std::nullopt;
    return runCategoryDelete(notify, notifier, id, target, success);
  };
  // Selects the first other category in shown order: from a, b, c, deleting b goes to a and
  // deleting a goes to b. The deleted id is skipped because shown_ may still hold it, and with no
  // other category the selection is empty.
  flow.thenOnScreen = [self, id] {
    if (!self) return;
    std::optional<std::string> next;
    for (const MenuCategoryModel& other : self->shown_) {
      if (other.id != id) {
        next = other.id;
        break;
      }
    }
    self->goTo(next);
  };
  co_await askRisk(QPointer<QQuickItem>(context()), question, flow);
}

}  // namespace quorvel
